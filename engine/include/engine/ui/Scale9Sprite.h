#pragma once
#include <string>

#include "engine/scene/Node.h"

namespace engine {

class SpriteFrame;

// An image stretched in nine pieces: the corners keep their size, the edges
// stretch along one axis and the centre along both. Cap insets are the centre
// piece's rect inside the image, in points (zero: the middle third).
class Scale9Sprite : public Node {
public:
    static Scale9Sprite* create(const std::string& imageFile, const Rect& capInsets = Rect());
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect());
    ~Scale9Sprite() override;

    void setCapInsets(const Rect& insets) { capInsets_ = insets; }
    const Rect& getCapInsets() const { return capInsets_; }
    SpriteFrame* getSpriteFrame() const { return frame_; }
    const Size& getOriginalSize() const;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    Scale9Sprite() { anchorPoint_ = Vec2(0.5f, 0.5f); }
    SpriteFrame* frame_ = nullptr;
    Rect capInsets_;
};

} // namespace engine
