#pragma once
#include "engine/scene/Layer.h"

namespace engine {

// A layer filled with one colour (opacity is the fill's alpha).
class LayerColor : public Layer {
public:
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    LayerColor();
};

} // namespace engine
