#pragma once
#include <vector>

#include "engine/render/RenderBackend.h"

namespace engine {

// Collects what nodes draw during a visit and merges consecutive triangles that
// share a texture and blend mode into one batch; strips are drawn one per call.
class Renderer {
public:
    explicit Renderer(RenderBackend* backend = nullptr) : backend_(backend) {}
    void setBackend(RenderBackend* backend) { backend_ = backend; }
    RenderBackend* backend() const { return backend_; }

    void beginFrame(const FrameSetup& setup);
    void addTriangles(TextureId texture, const BlendFunc& blend, const Vertex* vertices,
                      std::size_t count);
    // Four corners (bottom-left, bottom-right, top-left, top-right) as two
    // triangles; a quad wholly outside the frame's design area is left out.
    // Inline: a frame adds a hundred or more, nearly all joining the batch before them.
    void addQuad(TextureId texture, const BlendFunc& blend, const Vertex quad[4]) {
        // A quad wholly beside the design area cannot show: parked spares, scenery
        // waiting to wrap, text scrolled away. Dropping it also lets the batches on
        // either side of it merge.
        if (isBesideFrame(quad)) return;
        if (clips_.empty() && pendingCount_ && texture == pendingTexture_ && blend == pendingBlend_) {
            // The common case: six copies and no other work.
            writeQuadTriangles(reservePending(6), quad);
            return;
        }
        addQuadAsTriangles(texture, blend, quad);
    }
    // `count` quads of one texture and blend mode, four corners each as addQuad
    // takes them, added as that many addQuad calls would add them; a node that
    // draws many in a row (particles) checks the batch once instead of per quad.
    void addQuads(TextureId texture, const BlendFunc& blend, const Vertex* quads, std::size_t count);
    // True for a quad addQuad leaves out: wholly beside the design area.
    bool isBesideFrame(const Vertex quad[4]) const {
        if (visible_.width <= 0 || visible_.height <= 0) return false;
        const auto outside = [](float p, float q, float r, float s, float low, float high) {
            return (p < low && q < low && r < low && s < low) || (p > high && q > high && r > high && s > high);
        };
        return outside(quad[0].x, quad[1].x, quad[2].x, quad[3].x, 0, visible_.width) ||
               outside(quad[0].y, quad[1].y, quad[2].y, quad[3].y, 0, visible_.height);
    }
    // The design area quads are tested against (what isBesideFrame answers depends on).
    const Size& visibleArea() const { return visible_; }
    void addStrip(TextureId texture, const BlendFunc& blend, const std::vector<Vertex>& vertices);
    // A strip whose positions are all to be moved by `move` (world = vertex +
    // move): the backend adds the move while drawing, so a long strip in its
    // node's space is handed over untouched. Under a clip the moved copy is cut here.
    void addMovedStrip(TextureId texture, const BlendFunc& blend, const Vertex* vertices, std::size_t count,
                       Vec2 move);
    void flush();
    void endFrame();

    // Clipping: while a rectangle (world points) is pushed, geometry is cut to it
    // (nested rectangles intersect), so a scroll view shows only what lies in its
    // window. Cut on the CPU: backends draw batches as they always do.
    void pushClip(const Rect& rect);
    void popClip();
    bool isClipping() const { return !clips_.empty(); }

    int drawCallsThisFrame() const { return callsThisFrame_; }
    int drawCallsLastFrame() const { return callsLastFrame_; }

private:
    void addQuadAsTriangles(TextureId texture, const BlendFunc& blend, const Vertex quad[4]);
    void addClippedTriangles(TextureId texture, const BlendFunc& blend, const Vertex* vertices,
                             std::size_t count);
    void addClippedStrip(TextureId texture, const BlendFunc& blend, const Vertex* vertices, std::size_t count);
    void addUnclipped(TextureId texture, const BlendFunc& blend, const Vertex* vertices,
                      std::size_t count);
    // Room for `count` more vertices at the end of the batch. The store only
    // grows; its size is its capacity and pendingCount_ says how much of it the
    // batch uses, so appending never clears what it then overwrites.
    Vertex* reservePending(std::size_t count) {
        if (pendingCount_ + count > pendingRoom_) growPending(count);
        Vertex* out = pending_.data() + pendingCount_;
        pendingCount_ += count;
        return out;
    }
    void growPending(std::size_t count);

    RenderBackend* backend_;
    Size visible_;
    std::vector<Rect> clips_;
    std::vector<Vertex> clipped_;
    TextureId pendingTexture_ = 0;
    BlendFunc pendingBlend_;
    std::vector<Vertex> pending_;  // the batch's store; the first pendingCount_ are in use
    std::size_t pendingRoom_ = 0;  // pending_.size(), kept so a quad's room check needs no division
    std::size_t pendingCount_ = 0;
    int callsThisFrame_ = 0;
    int callsLastFrame_ = 0;
};

} // namespace engine
