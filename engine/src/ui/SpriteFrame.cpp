/*
 * Describes one picture inside a texture by rect, rotation, trim offset and untrimmed size, and
 * keeps that texture alive for as long as the frame exists.
 */
#include "engine/ui/SpriteFrame.h"

#include "engine/ui/Texture2D.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect) {
    // An untrimmed piece is its own original, hence the zero offset.
    return create(texture, rect, false, Vec2(), rect.size);
}

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    auto* frame = new SpriteFrame();
    setRetained(frame->texture_, texture);
    frame->rect_ = rect;
    frame->rotated_ = rotated;
    frame->offset_ = offset;
    frame->originalSize_ = originalSize;
    frame->autorelease();
    return frame;
}

SpriteFrame::~SpriteFrame() { setRetained(texture_, static_cast<Texture2D*>(nullptr)); }

} // namespace engine
