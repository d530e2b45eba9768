#pragma once
#include <map>
#include <memory>
#include <vector>

#include "engine/render/RenderBackend.h"

namespace engine {

// Draws through OpenGL 2.1 or OpenGL ES 2.0 in the context current on this thread
// (the host makes it). Two shader programs: position-colour-texture for textured
// batches and position-colour for plain ones. Each frame maps the design area in
// points onto the letterboxed viewport with an orthographic projection; depth
// testing stays off, since a 2D scene is drawn back to front.
class GLRenderBackend : public RenderBackend {
public:
    GLRenderBackend();
    ~GLRenderBackend() override;
    GLRenderBackend(const GLRenderBackend&) = delete;
    GLRenderBackend& operator=(const GLRenderBackend&) = delete;

    // Compiles the shaders and makes the vertex buffer; needs the context current.
    // False (and a log line) when the driver cannot run them.
    bool init();
    bool isReady() const { return ready_; }

    void beginFrame(const FrameSetup& setup) override;
    void drawBatch(TextureId texture, const BlendFunc& blend, Primitive primitive,
                   const Vertex* vertices, std::size_t count) override;
    // The vertex shader adds the move: the vertices are uploaded as they are.
    void drawMovedBatch(TextureId texture, const BlendFunc& blend, Primitive primitive,
                        const Vertex* vertices, std::size_t count, Vec2 move) override;
    void endFrame() override;
    TextureId createTexture(int width, int height, const std::uint8_t* rgba,
                            const TextureOptions& options) override;
    void deleteTexture(TextureId texture) override;
    bool beginRenderToTexture(int width, int height) override;
    TextureId endRenderToTexture() override;
    bool readPixels(TextureId texture, std::vector<std::uint8_t>& rgba, int& width,
                    int& height) override;
    int maxTextureSize() const override { return maxTextureSize_; }

    int drawCallsLastFrame() const { return lastFrameCalls_; }
    std::size_t liveTextures() const { return textures_.size(); }

private:
    struct Program;
    // A texture being drawn into, with what to put back when it is done.
    struct Target {
        unsigned framebuffer = 0;
        unsigned texture = 0;
        int width = 0, height = 0;
        int previousFramebuffer = 0;
        int previousViewport[4] = {};
        float previousProjection[16] = {};
        int previousCalls = 0;  // of the frame the target interrupted
    };

    void applyFrameSetup(const FrameSetup& setup);
    void releaseGL();

    bool ready_ = false;
    std::unique_ptr<Program> textured_;
    std::unique_ptr<Program> plain_;
    unsigned vertexBuffer_ = 0;
    float projection_[16] = {};
    std::map<TextureId, Size> textures_;
    std::vector<Target> targets_;
    bool canRenderToTexture_ = false;
    int maxTextureSize_ = kTextureSizeLimit;
    bool warnedUnknownTexture_ = false;
    int calls_ = 0, lastFrameCalls_ = 0;
    Size screenFrame_;
};

} // namespace engine
