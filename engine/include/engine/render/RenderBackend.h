#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Geometry.h"

namespace engine {

// One vertex as the backends take it: position in design points (world space),
// texture coordinates and a premultiplied colour.
struct Vertex {
    float x = 0, y = 0;
    float u = 0, v = 0;
    Color4B color;
};

enum class Primitive { Triangles, TriangleStrip };

// `into` becomes the `count` vertices moved by `move` (what a backend or a clip needs
// of a batch handed over with its move).
inline void copyMoved(const Vertex* vertices, std::size_t count, Vec2 move, std::vector<Vertex>& into) {
    into.assign(vertices, vertices + count);
    for (Vertex& v : into) {
        v.x = v.x + move.x;
        v.y = v.y + move.y;
    }
}

// The two triangles of a quad given by its four corners (bottom-left, bottom-right,
// top-left, top-right), written as six vertices at `out`.
inline void writeQuadTriangles(Vertex* out, const Vertex quad[4]) {
    out[0] = quad[0];
    out[1] = quad[1];
    out[2] = quad[2];
    out[3] = quad[1];
    out[4] = quad[3];
    out[5] = quad[2];
}

// Blend factors as OpenGL enum values; the default suits premultiplied alpha.
struct BlendFunc {
    std::uint32_t src = 1;      // GL_ONE
    std::uint32_t dst = 0x0303; // GL_ONE_MINUS_SRC_ALPHA
    bool operator==(const BlendFunc&) const = default;
    static constexpr BlendFunc alphaPremultiplied() { return {1, 0x0303}; }
    static constexpr BlendFunc alphaNonPremultiplied() { return {0x0302, 0x0303}; }
    static constexpr BlendFunc additive() { return {0x0302, 1}; }
};

// Texture handle given out by a backend; 0 means "no texture" (plain colour).
using TextureId = std::uint32_t;

struct TextureOptions {
    bool linearFilter = true;
    bool repeat = false;
};

// Everything needed to put one frame on screen.
struct FrameSetup {
    Size framePixels;       // the drawing surface
    Rect viewportPixels;    // where the design area lands (letterboxed)
    Size designPoints;      // the visible design area in points
    Color4B clearColor{0, 0, 0, 255};
};

// A drawing device. The renderer hands it batches that are already merged, so a
// null device and a real one count the same draw calls.
class RenderBackend {
public:
    RenderBackend();
    virtual ~RenderBackend();
    RenderBackend(const RenderBackend&) = delete;
    RenderBackend& operator=(const RenderBackend&) = delete;

    // A number unique to this backend for the whole process. Textures remember the
    // serial they were uploaded to, so a new backend (even at a reused address)
    // gets its own upload, and a texture never deletes through a backend that is gone.
    std::uint64_t serial() const { return serial_; }
    // The live backend with this serial, or null once it has been destroyed.
    static RenderBackend* findLive(std::uint64_t serial);

    virtual void beginFrame(const FrameSetup& setup) = 0;
    // `count` vertices from `vertices`, valid for the call only.
    virtual void drawBatch(TextureId texture, const BlendFunc& blend, Primitive primitive,
                           const Vertex* vertices, std::size_t count) = 0;
    // The same batch with every position moved by `move` first (x + move.x,
    // y + move.y). Geometry kept in its node's space, such as the ground's long
    // strips under a scrolling camera, is handed over as it is and the device
    // adds the move while drawing, so nobody writes every vertex each frame.
    // By default the moved copy is made here and handed to drawBatch.
    virtual void drawMovedBatch(TextureId texture, const BlendFunc& blend, Primitive primitive,
                                const Vertex* vertices, std::size_t count, Vec2 move);
    virtual void endFrame() = 0;

    // RGBA8 pixels, rows bottom to top; returns 0 on failure. `rgba` may be null
    // for a backend that does not read pixels (readsTexturePixels()).
    virtual TextureId createTexture(int width, int height, const std::uint8_t* rgba,
                                    const TextureOptions& options) = 0;
    // False for a backend that keeps only a texture's size, so a texture need not
    // turn its pixels bottom to top for it.
    virtual bool readsTexturePixels() const { return true; }
    virtual void deleteTexture(TextureId texture) = 0;

    // Render targets. Between beginRenderToTexture and endRenderToTexture, frames
    // (beginFrame ... endFrame) draw into a new texture of width x height pixels
    // instead of the screen; targets nest. When begin fails it returns false and
    // end must not be called. End hands back the texture (0 on failure), which the
    // caller owns and deletes with deleteTexture.
    virtual bool beginRenderToTexture(int width, int height) = 0;
    virtual TextureId endRenderToTexture() = 0;

    // RGBA8 pixels, rows bottom to top, of a texture or (texture 0) of what the
    // screen holds now. False when there is nothing to read.
    virtual bool readPixels(TextureId texture, std::vector<std::uint8_t>& rgba, int& width,
                            int& height) = 0;

    // The widest and tallest texture, in pixels, the game makes: a phone's GPU
    // refuses bigger ones, and a label that grew past it would cost memory for
    // pixels nobody can see.
    static constexpr int kTextureSizeLimit = 4096;
    // This device's limit: kTextureSizeLimit, or less when the driver says so.
    virtual int maxTextureSize() const { return kTextureSizeLimit; }

private:
    std::uint64_t serial_;
    std::vector<Vertex> moved_;  // drawMovedBatch's copy, kept to avoid reallocating
};

} // namespace engine
