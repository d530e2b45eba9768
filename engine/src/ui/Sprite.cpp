/*
 * Turns a texture, a rect within it and the node's colour, opacity and flips into four coloured
 * vertices for the renderer. Two cached quads lie between: builtQuad_ in the node's own space and
 * placedQuad_ in world space. The setters here change state and mark the first as stale;
 * rebuildQuad works it out again and marks the second as unplaced. At each draw the quad is
 * refreshed for the current opacity, moved by the transform if that or the quad has changed, and
 * handed over. Positions and rects are in points, and only the texture coordinates bring in
 * pixels.
 */
#include "engine/ui/Sprite.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/ui/SpriteFrame.h"
#include "engine/ui/SpriteFrameCache.h"
#include "engine/ui/Texture2D.h"
#include "engine/ui/TextureCache.h"

namespace engine {

Sprite::Sprite() { anchorPoint_ = Vec2(0.5f, 0.5f); }

Sprite::~Sprite() {
    setRetained(texture_, static_cast<Texture2D*>(nullptr));
    setRetained(frame_, static_cast<SpriteFrame*>(nullptr));
}

Sprite* Sprite::create() {
    auto* sprite = new Sprite();
    // The caller gets no reference of its own and must retain a sprite it means to keep.
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::create(const std::string& imageFile) {
    Texture2D* texture = TextureCache::shared().addImage(imageFile);
    if (!texture) {
        log("Sprite: cannot make a sprite from %s", imageFile.c_str());
        return nullptr;
    }
    return createWithTexture(texture);
}

Sprite* Sprite::create(const std::string& imageFile, const Rect& rect) {
    Texture2D* texture = TextureCache::shared().addImage(imageFile);
    if (!texture) {
        log("Sprite: cannot make a sprite from %s", imageFile.c_str());
        return nullptr;
    }
    return createWithTexture(texture, rect);
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    if (!texture) return nullptr;
    Sprite* sprite = create();
    sprite->setTexture(texture);
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!texture) return nullptr;
    Sprite* sprite = create();
    // The texture is stored directly, as setTexture would first select the whole image; the next
    // call sets rect, rotation and content size at once.
    setRetained(sprite->texture_, texture);
    sprite->setTextureRect(rect, rotated, rect.size);
    return sprite;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    Sprite* sprite = create();
    sprite->setSpriteFrame(frame);
    return sprite;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::shared().getSpriteFrameByName(frameName);
    if (!frame) return nullptr;
    return createWithSpriteFrame(frame);
}

void Sprite::setColor(const Color3B& color) {
    Node::setColor(color);
    quadStale_ = true;
}

void Sprite::setContentSize(const Size& size) {
    Node::setContentSize(size);
    quadStale_ = true;
}

void Sprite::setTexture(Texture2D* texture) {
    quadStale_ = true;
    // The new texture is retained before the old frame is let go, so a texture that only this
    // frame kept alive survives the change.
    setRetained(texture_, texture);
    setRetained(frame_, static_cast<SpriteFrame*>(nullptr));
    frameOffset_ = Vec2();
    // A null texture leaves an empty rect and a content size of zero, and draw then skips the
    // sprite.
    Size size = texture ? texture->getContentSize() : Size();
    setTextureRect(Rect(0, 0, size.width, size.height), false, size);
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    quadStale_ = true;
    rect_ = rect;
    rectRotated_ = rotated;
    setContentSize(untrimmedSize);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    // A null frame leaves the sprite showing what it had, unlike setTexture, where null clears it.
    if (!frame) return;
    quadStale_ = true;
    setRetained(frame_, frame);
    setRetained(texture_, frame->getTexture());
    frameOffset_ = frame->getOffset();
    // The content size is that of the untrimmed original, so frames cut differently from originals
    // of one size keep the same box and anchor while they alternate.
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

bool Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::shared().getSpriteFrameByName(frameName);
    if (!frame) return false;
    setSpriteFrame(frame);
    return true;
}

// Two frame objects count as the same picture when texture, rect, rotation and offset agree, so a
// frame that was loaded again under its name still matches.
bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
    if (!frame) return false;
    if (frame == frame_) return true;
    return frame->getTexture() == texture_ && frame->getRect() == rect_ &&
           frame->isRotated() == rectRotated_ && frame->getOffset() == frameOffset_;
}

BlendFunc Sprite::getBlendFunc() const {
    // A blend set on the sprite wins over the texture's own. With no texture the result is
    // premultiplied blending, which agrees with the colour buildQuad makes in that case.
    if (customBlend_) return blend_;
    return texture_ ? texture_->getBlendFunc() : BlendFunc::alphaPremultiplied();
}

void Sprite::buildQuad(Vertex quad[4]) const { buildQuad(quad, getDisplayedOpacity()); }

void Sprite::buildQuad(Vertex quad[4], std::uint8_t alpha) const {
    // Where the (possibly trimmed) piece sits inside the untrimmed content box.
    float x0 = frameOffset_.x + (contentSize_.width - rect_.size.width) / 2;
    float y0 = frameOffset_.y + (contentSize_.height - rect_.size.height) / 2;
    float x1 = x0 + rect_.size.width, y1 = y0 + rect_.size.height;
    // A flip mirrors the piece within the content box, not about its own middle. A piece 60 wide
    // at offset 5 in a box 100 wide spans 25 to 85, and flipped it spans 15 to 75.
    if (flipX_) {
        float w = contentSize_.width;
        std::swap(x0, x1);
        x0 = w - x0;
        x1 = w - x1;
    }
    if (flipY_) {
        float h = contentSize_.height;
        std::swap(y0, y1);
        y0 = h - y0;
        y1 = h - y1;
    }

    float left = 0, right = 1, top = 1, bottom = 0;  // u, v with v = 0 at the image bottom
    // A texture with no pixel size would mean dividing by zero, so it keeps the whole-image
    // coordinates.
    if (texture_ && texture_->getPixelsWide() > 0 && texture_->getPixelsHigh() > 0) {
        float s = texture_->getScaleFactor();
        float w = static_cast<float>(texture_->getPixelsWide());
        float h = static_cast<float>(texture_->getPixelsHigh());
        // rect_ holds the upright size, so a turned piece covers its height across the image and
        // its width down it.
        float coverW = rectRotated_ ? rect_.size.height : rect_.size.width;
        float coverH = rectRotated_ ? rect_.size.width : rect_.size.height;
        // The scale factor takes points to pixels. With scale 2 and a 256 pixel square image,
        // origin 32 and size 64 on both axes give left 0.25 and right 0.75; y counts down from the
        // image top, so top is 0.75 and bottom 0.25.
        left = rect_.origin.x * s / w;
        right = (rect_.origin.x + coverW) * s / w;
        top = 1 - rect_.origin.y * s / h;
        bottom = 1 - (rect_.origin.y + coverH) * s / h;
    }
    struct UV {
        float u, v;
    };
    UV bl{left, bottom}, br{right, bottom}, tl{left, top}, tr{right, top};
    if (rectRotated_) {
        // The piece lies turned clockwise: its left edge runs along the image's top.
        bl = {left, top};
        br = {left, bottom};
        tl = {right, top};
        tr = {right, bottom};
    }
    // Flips swap corners of the upright piece, so they come after the rotation, which assigns all
    // four corners afresh and would undo an earlier swap.
    if (flipX_) {
        std::swap(bl, br);
        std::swap(tl, tr);
    }
    if (flipY_) {
        std::swap(bl, tl);
        std::swap(br, tr);
    }

    // Premultiplied pixels need a tint multiplied by alpha too: red 200 at alpha 128 becomes 200 *
    // 128 / 255 = 100. With straight alpha the red stays 200.
    bool premultiplied = !texture_ || texture_->hasPremultipliedAlpha();
    Color4B c = premultiplied ? Color4B{static_cast<std::uint8_t>(color_.r * alpha / 255),
                                        static_cast<std::uint8_t>(color_.g * alpha / 255),
                                        static_cast<std::uint8_t>(color_.b * alpha / 255), alpha}
                              : Color4B{color_.r, color_.g, color_.b, alpha};
    float xl = std::min(x0, x1), xr = std::max(x0, x1), yb = std::min(y0, y1), yt = std::max(y0, y1);
    // The order is bottom left, bottom right, top left, top right. draw relies on it when it takes
    // the two x values from corners 0 and 1 and the two y values from 0 and 2.
    quad[0] = Vertex{xl, yb, bl.u, bl.v, c};
    quad[1] = Vertex{xr, yb, br.u, br.v, c};
    quad[2] = Vertex{xl, yt, tl.u, tl.v, c};
    quad[3] = Vertex{xr, yt, tr.u, tr.v, c};
}

void Sprite::rebuildQuad(std::uint8_t alpha) {
    buildQuad(builtQuad_, alpha);
    builtTexture_ = texture_;
    // The revision rises when the texture's scale factor changes, which shifts the texture
    // coordinates without any setter of the sprite being called.
    builtRevision_ = texture_ ? texture_->getRevision() : 0;
    builtAlpha_ = alpha;
    quadStale_ = false;
    // placedQuad_ also carries colour and texture coordinates, so it must be copied again even if
    // the transform is the same.
    placed_ = false;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (!texture_ || rect_.size.width <= 0 || rect_.size.height <= 0) return;
    const std::uint8_t alpha = getDisplayedOpacity();
    if (alpha == 0) return;
    // This must come before placed_ is tested, because a rebuild clears it.
    refreshQuad(alpha);
    if (!placed_ || !(nodeToWorld == placedWith_)) {
        // The corners share two x and two y values, so each product is taken once;
        // the sums are the transform's own, in its order.
        const AffineTransform& t = nodeToWorld;
        const float xl = builtQuad_[0].x, xr = builtQuad_[1].x, yb = builtQuad_[0].y, yt = builtQuad_[2].y;
        const float axl = t.a * xl, axr = t.a * xr, bxl = t.b * xl, bxr = t.b * xr;
        const float cyb = t.c * yb, cyt = t.c * yt, dyb = t.d * yb, dyt = t.d * yt;
        for (int i = 0; i < 4; ++i) placedQuad_[i] = builtQuad_[i];
        placedQuad_[0].x = axl + cyb + t.tx;
        placedQuad_[0].y = bxl + dyb + t.ty;
        placedQuad_[1].x = axr + cyb + t.tx;
        placedQuad_[1].y = bxr + dyb + t.ty;
        placedQuad_[2].x = axl + cyt + t.tx;
        placedQuad_[2].y = bxl + dyt + t.ty;
        placedQuad_[3].x = axr + cyt + t.tx;
        placedQuad_[3].y = bxr + dyt + t.ty;
        placedWith_ = nodeToWorld;
        placed_ = true;
    }
    // The texture name is asked for at each draw, not kept with the quad: a new filter or repeat
    // setting drops the upload, and the next one may get another name.
    renderer.addQuad(texture_->getName(renderer.backend()), getBlendFunc(), placedQuad_);
}

} // namespace engine
