/*
 * Collects triangles into one pending batch and hands it to the backend when the texture or blend
 * changes, when a strip arrives or when the frame ends. Quads are turned into triangles and join
 * the same batch, while unclipped strips go out at once as their own draw. While a clip rectangle
 * is set, geometry is cut on the CPU first and the pieces enter the pending batch, so a change of
 * clip costs no draw call. Submission order is kept throughout, since later geometry blends over
 * earlier.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

namespace engine {

namespace {

Vertex lerp(const Vertex& a, const Vertex& b, float t) {
    auto mix = [t](std::uint8_t p, std::uint8_t q) {
        // Adding 0.5 before the cast rounds to nearest: halfway between 0 and 255 is 127.5, which
        // becomes 128.
        return static_cast<std::uint8_t>(static_cast<float>(p) + (static_cast<float>(q) - static_cast<float>(p)) * t + 0.5f);
    };
    Vertex v;
    v.x = a.x + (b.x - a.x) * t;
    v.y = a.y + (b.y - a.y) * t;
    v.u = a.u + (b.u - a.u) * t;
    v.v = a.v + (b.v - a.v) * t;
    v.color = {mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b),
               mix(a.color.a, b.color.a)};
    return v;
}

// One Sutherland-Hodgman pass: keeps the part of `in` where inside(v) >= 0
// (a signed distance that is linear across the polygon).
template <class Distance>
void clipPolygon(const std::vector<Vertex>& in, std::vector<Vertex>& out, Distance inside) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        const Vertex& a = in[i];
        const Vertex& b = in[(i + 1) % in.size()];
        float da = inside(a), db = inside(b);
        if (da >= 0) out.push_back(a);
        // An edge that crosses the border adds the crossing point. The distances lie on different
        // sides of zero, so the divisor cannot be 0: with da = 3 and db = -1, t is 3 / 4 = 0.75.
        if ((da >= 0) != (db >= 0)) out.push_back(lerp(a, b, da / (da - db)));
    }
}

} // namespace

void Renderer::beginFrame(const FrameSetup& setup) {
    pendingCount_ = 0;
    visible_ = setup.designPoints;
    callsThisFrame_ = 0;
    if (backend_) backend_->beginFrame(setup);
}

void Renderer::addTriangles(TextureId texture, const BlendFunc& blend, const Vertex* vertices,
                            std::size_t count) {
    if (count == 0) return;
    if (!clips_.empty()) {
        addClippedTriangles(texture, blend, vertices, count);
        return;
    }
    addUnclipped(texture, blend, vertices, count);
}

void Renderer::addUnclipped(TextureId texture, const BlendFunc& blend, const Vertex* vertices,
                            std::size_t count) {
    if (count == 0) return;
    // The waiting batch must be drawn before its texture and blend are overwritten, or its
    // vertices would be drawn with the new ones.
    if (pendingCount_ && (texture != pendingTexture_ || !(blend == pendingBlend_))) flush();
    pendingTexture_ = texture;
    pendingBlend_ = blend;
    std::copy(vertices, vertices + count, reservePending(count));
}

void Renderer::growPending(std::size_t count) {
    // Doubling keeps repeated growth cheap, and the last term covers a single large request: 256
    // slots with 250 used and 300 wanted give max(256, 512, 550) = 550.
    pending_.resize(std::max({std::size_t{256}, pending_.size() * 2, pendingCount_ + count}));
    pendingRoom_ = pending_.size();
}

void Renderer::addQuads(TextureId texture, const BlendFunc& blend, const Vertex* quads, std::size_t count) {
    // Each quad goes through addQuad here, since the bulk path below writes straight into the
    // pending batch without cutting.
    if (!clips_.empty()) {
        for (std::size_t i = 0; i < count; ++i) addQuad(texture, blend, quads + 4 * i);
        return;
    }
    std::size_t i = 0;
    while (i < count && isBesideFrame(quads + 4 * i)) ++i;
    if (i == count) return;
    // The first quad that shows joins the batch or starts one, as addQuad does.
    if (pendingCount_ && (texture != pendingTexture_ || !(blend == pendingBlend_))) flush();
    pendingTexture_ = texture;
    pendingBlend_ = blend;
    // Room is reserved for all the remaining quads, and the count is then set to what was really
    // written. With 6 vertices pending and 5 quads left, 2 of them beside the frame, 30 are
    // reserved, 18 written and the count ends at 24.
    const std::size_t start = pendingCount_;
    Vertex* out = reservePending(6 * (count - i));
    Vertex* const first = out;
    for (; i < count; ++i) {
        const Vertex* q = quads + 4 * i;
        if (isBesideFrame(q)) continue;
        writeQuadTriangles(out, q);
        out += 6;
    }
    pendingCount_ = start + static_cast<std::size_t>(out - first);
}

void Renderer::addQuadAsTriangles(TextureId texture, const BlendFunc& blend, const Vertex quad[4]) {
    Vertex triangles[6];
    writeQuadTriangles(triangles, quad);
    addTriangles(texture, blend, triangles, 6);
}

void Renderer::addStrip(TextureId texture, const BlendFunc& blend,
                        const std::vector<Vertex>& vertices) {
    if (vertices.size() < 3) return;
    if (!clips_.empty()) {
        addClippedStrip(texture, blend, vertices.data(), vertices.size());
        return;
    }
    // A strip cannot be appended to a triangle list, so the pending triangles are drawn first to
    // stay beneath it.
    flush();
    ++callsThisFrame_;
    if (backend_) backend_->drawBatch(texture, blend, Primitive::TriangleStrip, vertices.data(), vertices.size());
}

void Renderer::addMovedStrip(TextureId texture, const BlendFunc& blend, const Vertex* vertices, std::size_t count,
                             Vec2 move) {
    if (count < 3) return;
    if (!clips_.empty()) {
        // The cut needs final positions, so here the move is applied on the CPU instead of by the
        // backend.
        std::vector<Vertex> moved;
        copyMoved(vertices, count, move, moved);
        addClippedStrip(texture, blend, moved.data(), moved.size());
        return;
    }
    flush();
    ++callsThisFrame_;
    if (backend_) backend_->drawMovedBatch(texture, blend, Primitive::TriangleStrip, vertices, count, move);
}

void Renderer::addClippedStrip(TextureId texture, const BlendFunc& blend, const Vertex* vertices,
                               std::size_t count) {
    // A cut strip is no strip any more: its triangles go through the clip.
    std::vector<Vertex> triangles;
    // Each vertex from the third on closes a triangle with the two before it. Vertices 0 to 3 give
    // 0, 1, 2 and then 1, 3, 2, where the swap undoes the strip's alternating direction.
    for (std::size_t i = 2; i < count; ++i) {
        bool odd = (i % 2) == 1;  // keep the winding of every triangle
        triangles.push_back(vertices[i - 2]);
        triangles.push_back(vertices[odd ? i : i - 1]);
        triangles.push_back(vertices[odd ? i - 1 : i]);
    }
    addClippedTriangles(texture, blend, triangles.data(), triangles.size());
}

void Renderer::flush() {
    // An empty flush is not counted as a draw call.
    if (pendingCount_ == 0) return;
    ++callsThisFrame_;
    if (backend_) backend_->drawBatch(pendingTexture_, pendingBlend_, Primitive::Triangles, pending_.data(), pendingCount_);
    pendingCount_ = 0;
}

void Renderer::pushClip(const Rect& rect) {
    Rect r = rect;
    // A nested clip can only narrow the outer one: 0..100 outside and 80..130 inside leave
    // 80..100. Rectangles that do not meet give a size of 0, not a negative one.
    if (!clips_.empty()) {
        const Rect& outer = clips_.back();
        float x0 = std::max(r.getMinX(), outer.getMinX()), y0 = std::max(r.getMinY(), outer.getMinY());
        float x1 = std::min(r.getMaxX(), outer.getMaxX()), y1 = std::min(r.getMaxY(), outer.getMaxY());
        r = Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
    }
    clips_.push_back(r);
}

void Renderer::popClip() {
    if (!clips_.empty()) clips_.pop_back();
}

// Needs at least one clip on the stack, as it reads the top entry unchecked; its callers test for
// that.
void Renderer::addClippedTriangles(TextureId texture, const BlendFunc& blend, const Vertex* vertices,
                                   std::size_t count) {
    const Rect& clip = clips_.back();
    const float x0 = clip.getMinX(), x1 = clip.getMaxX(), y0 = clip.getMinY(), y1 = clip.getMaxY();
    clipped_.clear();
    std::vector<Vertex> polygon, scratch;
    for (std::size_t i = 0; i + 2 < count; i += 3) {
        const Vertex* t = vertices + i;
        float minX = std::min({t[0].x, t[1].x, t[2].x}), maxX = std::max({t[0].x, t[1].x, t[2].x});
        float minY = std::min({t[0].y, t[1].y, t[2].y}), maxY = std::max({t[0].y, t[1].y, t[2].y});
        if (maxX <= x0 || minX >= x1 || maxY <= y0 || minY >= y1) continue;  // wholly outside
        if (minX >= x0 && maxX <= x1 && minY >= y0 && maxY <= y1) {
            clipped_.insert(clipped_.end(), t, t + 3);
            continue;
        }
        // The four passes swap the two buffers, left, right, bottom and then top, so the result
        // ends up in polygon again.
        polygon.assign(t, t + 3);
        clipPolygon(polygon, scratch, [x0](const Vertex& v) { return v.x - x0; });
        clipPolygon(scratch, polygon, [x1](const Vertex& v) { return x1 - v.x; });
        clipPolygon(polygon, scratch, [y0](const Vertex& v) { return v.y - y0; });
        clipPolygon(scratch, polygon, [y1](const Vertex& v) { return y1 - v.y; });
        // The cut polygon is convex, so a fan from its first point covers it: 5 points give 3
        // triangles, and fewer than 3 points give none.
        for (std::size_t k = 2; k < polygon.size(); ++k) {
            clipped_.push_back(polygon[0]);
            clipped_.push_back(polygon[k - 1]);
            clipped_.push_back(polygon[k]);
        }
    }
    // This goes to addUnclipped because addTriangles would see the clip and come back here without
    // end.
    addUnclipped(texture, blend, clipped_.data(), clipped_.size());
}

void Renderer::endFrame() {
    // The flush has to precede the copy of the counter, or the last batch would be missing from
    // it.
    flush();
    // A clip pushed without a matching pop does not reach the next frame.
    clips_.clear();
    callsLastFrame_ = callsThisFrame_;
    if (backend_) backend_->endFrame();
}

} // namespace engine
