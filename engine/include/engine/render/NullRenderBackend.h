#pragma once
#include <map>

#include "engine/render/RenderBackend.h"

namespace engine {

// Draws nothing but counts frames, batches and vertices, and hands out texture ids.
class NullRenderBackend : public RenderBackend {
public:
    void beginFrame(const FrameSetup& setup) override;
    void drawBatch(TextureId texture, const BlendFunc& blend, Primitive primitive,
                   const std::vector<Vertex>& vertices) override;
    void endFrame() override;
    TextureId createTexture(int width, int height, const std::uint8_t* rgba,
                            const TextureOptions& options) override;
    void deleteTexture(TextureId texture) override;

    int frames() const { return frames_; }
    int drawCallsLastFrame() const { return lastFrameCalls_; }
    std::size_t verticesLastFrame() const { return lastFrameVertices_; }
    std::size_t liveTextures() const { return textures_.size(); }
    const FrameSetup& lastSetup() const { return setup_; }

private:
    int frames_ = 0;
    int calls_ = 0, lastFrameCalls_ = 0;
    std::size_t vertices_ = 0, lastFrameVertices_ = 0;
    TextureId nextTexture_ = 1;
    std::map<TextureId, Size> textures_;
    FrameSetup setup_;
};

} // namespace engine
