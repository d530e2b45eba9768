#pragma once
#include <string>

#include "engine/render/RenderBackend.h"
#include "engine/scene/Node.h"
#include "engine/ui/Texture2D.h"

namespace engine {

class SpriteFrame;
class Texture2D;

// A textured rectangle: a whole texture, a part of one, or a sprite frame from an
// atlas. Drawn as one quad, so sprites sharing a texture drawn one after another
// become one draw call. Anchor is the centre by default.
class Sprite : public Node {
public:
    static Sprite* create();
    // An image asset (through the texture cache); null and a log line when missing.
    static Sprite* create(const std::string& imageFile);
    static Sprite* create(const std::string& imageFile, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // A frame of the sprite-frame cache; null and a log line when unknown.
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    ~Sprite() override;

    // Shows the whole texture (rect and content size follow it).
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_; }
    // A part of the texture in points, origin top-left of the image.
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rectRotated_; }

    void setSpriteFrame(SpriteFrame* frame);
    void setDisplayFrame(SpriteFrame* frame) { setSpriteFrame(frame); }
    // By name from the sprite-frame cache; false (and nothing changes) when unknown.
    bool setSpriteFrame(const std::string& frameName);
    SpriteFrame* getSpriteFrame() const { return frame_; }
    bool isFrameDisplayed(const SpriteFrame* frame) const;

    void setFlipX(bool flip) {
        flipX_ = flip;
        quadStale_ = true;
    }
    void setFlipY(bool flip) {
        flipY_ = flip;
        quadStale_ = true;
    }
    void setColor(const Color3B& color) override;
    void setContentSize(const Size& size) override;
    bool isFlipX() const { return flipX_; }
    bool isFlipY() const { return flipY_; }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; customBlend_ = true; }
    BlendFunc getBlendFunc() const;

    // The four corners (bottom-left, bottom-right, top-left, top-right) in node
    // space with their texture coordinates and colour; what draw hands the renderer.
    void buildQuad(Vertex quad[4]) const;
    // The same with the displayed opacity already known.
    void buildQuad(Vertex quad[4], std::uint8_t displayedOpacity) const;
    // What buildQuad gives at the displayed opacity, kept from one call (and one
    // draw) to the next while nothing it is worked out from has changed.
    const Vertex* nodeQuad() {
        refreshQuad(getDisplayedOpacity());
        return builtQuad_;
    }
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    Sprite();

    // Subclasses change these through the setters, which mark the quad stale.
    Texture2D* texture_ = nullptr;
    SpriteFrame* frame_ = nullptr;
    Rect rect_;
    bool rectRotated_ = false;
    Vec2 frameOffset_;
    bool flipX_ = false, flipY_ = false;
    BlendFunc blend_;
    bool customBlend_ = false;

private:
    // A sprite mostly shows the same piece in the same colour frame after frame,
    // so draw keeps its node-space quad (its texture coordinates cost four
    // divisions) and works it out again only when it is stale: a setter changed
    // the piece, size, flips or colour, or the texture's revision or the
    // displayed opacity is not the one it was built with.
    void refreshQuad(std::uint8_t alpha) {
        if (quadStale_ || texture_ != builtTexture_ || (texture_ && texture_->getRevision() != builtRevision_) ||
            alpha != builtAlpha_)
            rebuildQuad(alpha);
    }
    void rebuildQuad(std::uint8_t alpha);
    bool quadStale_ = true;
    const Texture2D* builtTexture_ = nullptr;
    std::uint32_t builtRevision_ = 0;
    std::uint8_t builtAlpha_ = 0;
    Vertex builtQuad_[4];
    // The quad in world points as the last draw placed it, and the transform it
    // was placed with: a sprite that neither moved nor changed (the HUD's) hands
    // the same four corners over again.
    bool placed_ = false;
    AffineTransform placedWith_;
    Vertex placedQuad_[4];
};

} // namespace engine
