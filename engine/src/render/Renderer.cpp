#include "engine/render/Renderer.h"

namespace engine {

void Renderer::beginFrame(const FrameSetup& setup) {
    pending_.clear();
    callsThisFrame_ = 0;
    if (backend_) backend_->beginFrame(setup);
}

void Renderer::addTriangles(TextureId texture, const BlendFunc& blend, const Vertex* vertices,
                            std::size_t count) {
    if (count == 0) return;
    if (!pending_.empty() && (texture != pendingTexture_ || !(blend == pendingBlend_))) flush();
    pendingTexture_ = texture;
    pendingBlend_ = blend;
    pending_.insert(pending_.end(), vertices, vertices + count);
}

void Renderer::addQuad(TextureId texture, const BlendFunc& blend, const Vertex quad[4]) {
    const Vertex triangles[6] = {quad[0], quad[1], quad[2], quad[1], quad[3], quad[2]};
    addTriangles(texture, blend, triangles, 6);
}

void Renderer::addStrip(TextureId texture, const BlendFunc& blend,
                        const std::vector<Vertex>& vertices) {
    if (vertices.size() < 3) return;
    flush();
    ++callsThisFrame_;
    if (backend_) backend_->drawBatch(texture, blend, Primitive::TriangleStrip, vertices);
}

void Renderer::flush() {
    if (pending_.empty()) return;
    ++callsThisFrame_;
    if (backend_) backend_->drawBatch(pendingTexture_, pendingBlend_, Primitive::Triangles, pending_);
    pending_.clear();
}

void Renderer::endFrame() {
    flush();
    callsLastFrame_ = callsThisFrame_;
    if (backend_) backend_->endFrame();
}

} // namespace engine
