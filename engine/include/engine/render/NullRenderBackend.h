#pragma once
#include <map>
#include <vector>

#include "engine/render/RenderBackend.h"

namespace engine {

// Draws nothing but counts frames, batches and vertices, and hands out texture ids.
// Render targets give real ids of the asked size; reading any pixels gives
// transparent black, since nothing is ever drawn.
class NullRenderBackend : public RenderBackend {
public:
    void beginFrame(const FrameSetup& setup) override;
    void drawBatch(TextureId texture, const BlendFunc& blend, Primitive primitive,
                   const Vertex* vertices, std::size_t count) override;
    // Counted as drawBatch counts; nothing is drawn, so nothing is moved.
    void drawMovedBatch(TextureId texture, const BlendFunc& blend, Primitive primitive,
                        const Vertex* vertices, std::size_t count, Vec2 move) override;
    void endFrame() override;
    TextureId createTexture(int width, int height, const std::uint8_t* rgba,
                            const TextureOptions& options) override;
    bool readsTexturePixels() const override { return false; }
    void deleteTexture(TextureId texture) override;
    bool beginRenderToTexture(int width, int height) override;
    TextureId endRenderToTexture() override;
    bool readPixels(TextureId texture, std::vector<std::uint8_t>& rgba, int& width,
                    int& height) override;
    int maxTextureSize() const override { return maxTextureSize_; }
    // Plays a device whose driver allows less than the renderer's limit.
    void setMaxTextureSize(int size) { maxTextureSize_ = size; }

    int frames() const { return frames_; }
    int drawCallsLastFrame() const { return lastFrameCalls_; }
    std::size_t verticesLastFrame() const { return lastFrameVertices_; }
    std::size_t liveTextures() const { return textures_.size(); }
    const FrameSetup& lastSetup() const { return setup_; }
    // Frames drawn into render targets rather than the screen.
    int targetFrames() const { return targetFrames_; }

private:
    struct Target {
        int width, height;
        int previousCalls;  // of the frame the target interrupted
        std::size_t previousVertices;
    };

    int maxTextureSize_ = kTextureSizeLimit;
    int frames_ = 0;
    int targetFrames_ = 0;
    int calls_ = 0, lastFrameCalls_ = 0;
    std::size_t vertices_ = 0, lastFrameVertices_ = 0;
    TextureId nextTexture_ = 1;
    std::map<TextureId, Size> textures_;
    std::vector<Target> targets_;
    FrameSetup setup_;
    FrameSetup screenSetup_;
};

} // namespace engine
