#pragma once
#include "engine/scene/Layer.h"

namespace engine {

// A layer filled with one colour. Its opacity is the fill's alpha and stays
// with the fill: a dimming backdrop does not make what sits on it see-through.
class LayerColor : public Layer {
public:
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;
    bool passesOpacityToChildren() const override { return false; }

protected:
    LayerColor();
};

} // namespace engine
