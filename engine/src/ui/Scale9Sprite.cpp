/*
 * Draws an image piece stretched to any size while its corners and borders keep their thickness.
 * The factories lead to one that retains the sprite frame, stores the cap insets and starts at the
 * frame's original size. Drawing cuts the piece into three columns and three rows, maps them to
 * matching edges in the content size and sends one quad for each cell that has an area. A piece
 * stored turned in its atlas is drawn as a single stretched quad instead.
 */
#include "engine/ui/Scale9Sprite.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/ui/SpriteFrame.h"
#include "engine/ui/SpriteFrameCache.h"
#include "engine/ui/Texture2D.h"
#include "engine/ui/TextureCache.h"

namespace engine {

Scale9Sprite* Scale9Sprite::create(const std::string& imageFile, const Rect& capInsets) {
    Texture2D* texture = TextureCache::shared().addImage(imageFile);
    if (!texture) {
        log("Scale9Sprite: cannot load %s", imageFile.c_str());
        return nullptr;
    }
    Size size = texture->getContentSize();
    return createWithSpriteFrame(SpriteFrame::create(texture, Rect(0, 0, size.width, size.height)), capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    // An unknown name yields null if the cache returns null for it, as createWithSpriteFrame()
    // checks the frame.
    return createWithSpriteFrame(SpriteFrameCache::shared().getSpriteFrameByName(name), capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) return nullptr;
    auto* sprite = new Scale9Sprite();
    setRetained(sprite->frame_, frame);
    sprite->capInsets_ = capInsets;
    sprite->setContentSize(frame->getOriginalSize());
    sprite->autorelease();
    return sprite;
}

Scale9Sprite::~Scale9Sprite() { setRetained(frame_, static_cast<SpriteFrame*>(nullptr)); }

const Size& Scale9Sprite::getOriginalSize() const {
    // Returned by reference, so the empty size must outlive the call.
    static const Size none;
    return frame_ ? frame_->getRect().size : none;
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (!frame_ || !frame_->getTexture()) return;
    std::uint8_t alpha = getDisplayedOpacity();
    if (alpha == 0) return;
    Texture2D* texture = frame_->getTexture();
    const Rect& r = frame_->getRect();
    // The insets describe the stretchable middle cell. Without a usable size the piece is cut into
    // thirds: a piece of 30 by 30 gets a middle of 10 by 10 starting at 10, 10.
    Rect insets = capInsets_;
    if (insets.size.width <= 0 || insets.size.height <= 0)
        insets = Rect(r.size.width / 3, r.size.height / 3, r.size.width / 3, r.size.height / 3);
    // Column and row edges in the image (points from the piece's top-left) and on screen.
    const float srcX[4] = {0, insets.getMinX(), insets.getMaxX(), r.size.width};
    const float srcY[4] = {0, insets.getMinY(), insets.getMaxY(), r.size.height};  // from the top
    const float w = contentSize_.width, h = contentSize_.height;
    // Borders keep their image size until they would meet, then each is limited to half. With
    // borders of 10 and a width of 12 both become 6, the column edges are 0, 6, 6, 12 and the
    // middle column vanishes. The texture range stays whole, so such borders are squeezed, not
    // cropped.
    const float left = std::min(srcX[1], w / 2), right = std::min(r.size.width - srcX[2], w / 2);
    const float top = std::min(srcY[1], h / 2), bottom = std::min(r.size.height - srcY[2], h / 2);
    const float dstX[4] = {0, left, w - right, w};
    const float dstY[4] = {h, h - top, bottom, 0};  // matching srcY, y up
    // Rectangles are in points. Multiplying by s gives pixels, and dividing by the texture's pixel
    // size gives texture coordinates.
    const float s = texture->getScaleFactor();
    const float tw = static_cast<float>(texture->getPixelsWide()), th = static_cast<float>(texture->getPixelsHigh());
    Color4B c{static_cast<std::uint8_t>(color_.r * alpha / 255), static_cast<std::uint8_t>(color_.g * alpha / 255),
              static_cast<std::uint8_t>(color_.b * alpha / 255), alpha};
    TextureId id = texture->getName(renderer.backend());
    BlendFunc blend = texture->getBlendFunc();
    if (frame_->isRotated()) {
        // A piece turned in its atlas is stretched whole rather than sliced.
        float u0 = r.origin.x * s / tw, u1 = (r.origin.x + r.size.height) * s / tw;
        float vTop = 1 - r.origin.y * s / th, vBottom = 1 - (r.origin.y + r.size.width) * s / th;
        Vec2 p[4] = {nodeToWorld.apply(Vec2(0, 0)), nodeToWorld.apply(Vec2(w, 0)), nodeToWorld.apply(Vec2(0, h)),
                     nodeToWorld.apply(Vec2(w, h))};
        // The turn is undone through the texture coordinates: going right on screen runs down the
        // atlas, and going up on screen runs right in it.
        Vertex quad[4] = {{p[0].x, p[0].y, u0, vTop, c},
                          {p[1].x, p[1].y, u0, vBottom, c},
                          {p[2].x, p[2].y, u1, vTop, c},
                          {p[3].x, p[3].y, u1, vBottom, c}};
        renderer.addQuad(id, blend, quad);
        return;
    }
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Skips cells without area, such as a collapsed middle. The comparison for rows is
            // reversed because dstY falls from top to bottom.
            if (dstX[col + 1] <= dstX[col] || dstY[row] <= dstY[row + 1]) continue;
            float u0 = (r.origin.x + srcX[col]) * s / tw;
            float u1 = (r.origin.x + srcX[col + 1]) * s / tw;
            // v is flipped because rows count from the top: 32 pixels down in a texture 128 high
            // is 1 - 0.25 = 0.75.
            float vTop = 1 - (r.origin.y + srcY[row]) * s / th;
            float vBottom = 1 - (r.origin.y + srcY[row + 1]) * s / th;
            Vec2 p[4] = {nodeToWorld.apply(Vec2(dstX[col], dstY[row + 1])),
                         nodeToWorld.apply(Vec2(dstX[col + 1], dstY[row + 1])),
                         nodeToWorld.apply(Vec2(dstX[col], dstY[row])),
                         nodeToWorld.apply(Vec2(dstX[col + 1], dstY[row]))};
            // Bottom corners come first, so they pair with vBottom, the lower edge of the row.
            Vertex quad[4] = {{p[0].x, p[0].y, u0, vBottom, c},
                              {p[1].x, p[1].y, u1, vBottom, c},
                              {p[2].x, p[2].y, u0, vTop, c},
                              {p[3].x, p[3].y, u1, vTop, c}};
            renderer.addQuad(id, blend, quad);
        }
    }
}

} // namespace engine
