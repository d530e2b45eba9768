#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/render/RenderBackend.h"

namespace engine {

class Node;
class Texture2D;

// A texture that a scene is drawn into, as for a snapshot of the running game.
// Its size is given in points; it holds points x content scale factor pixels.
// Drawing maps the whole visible design area onto the whole texture, so a
// snapshot shows everything the screen showed, scaled down.
class RenderTexture : public Ref {
public:
    // Null when there is no render backend or the size is empty.
    static RenderTexture* create(float widthPoints, float heightPoints);
    ~RenderTexture() override;

    // Draws `node` with its subtree where it stands in the world, over `clear`
    // (the director's clear colour when not given). Replaces what the texture
    // held. False (and a log line) when the backend cannot draw into a texture.
    bool render(Node* node);
    bool render(Node* node, const Color4B& clear);

    // 0 until the first successful render.
    TextureId getTextureId() const { return texture_; }
    const Size& getContentSize() const { return sizeInPoints_; }
    int getPixelWidth() const { return pixelWidth_; }
    int getPixelHeight() const { return pixelHeight_; }
    // Draw calls of the last render.
    int getDrawCalls() const { return drawCalls_; }
    // RGBA8, rows bottom to top.
    bool readPixels(std::vector<std::uint8_t>& rgba) const;
    // A copy of what was drawn as an ordinary texture for sprites (autoreleased,
    // premultiplied, at the content scale factor), so it outlives this target and
    // a change of backend. Null before the first render or when it cannot be read.
    Texture2D* makeTexture2D() const;

private:
    RenderTexture(std::uint64_t backendSerial, const Size& points, int pixelWidth, int pixelHeight);
    // The backend that made the texture, while it lives; only it may delete the texture.
    RenderBackend* liveBackend() const;
    void releaseTexture();

    std::uint64_t backendSerial_;
    Size sizeInPoints_;
    int pixelWidth_, pixelHeight_;
    TextureId texture_ = 0;
    int drawCalls_ = 0;
};

} // namespace engine
