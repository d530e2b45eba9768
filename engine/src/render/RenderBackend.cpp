/*
 * Gives each backend a serial number and keeps a map from serial to live object, so a holder can
 * store the number and ask later whether the backend still exists. It also supplies a moved draw
 * that shifts the vertices on the CPU and passes them to drawBatch.
 */
#include "engine/render/RenderBackend.h"

#include <map>

namespace engine {

namespace {
// Serials only count up, so a new backend does not answer to the number of a destroyed one.
std::uint64_t nextSerial = 1;
// Never destroyed: textures held by caches are released during static
// destruction and still ask here.
std::map<std::uint64_t, RenderBackend*>& liveBackends() {
    static auto* backends = new std::map<std::uint64_t, RenderBackend*>();
    return *backends;
}
} // namespace

RenderBackend::RenderBackend() : serial_(nextSerial++) { liveBackends()[serial_] = this; }

RenderBackend::~RenderBackend() { liveBackends().erase(serial_); }

void RenderBackend::drawMovedBatch(TextureId texture, const BlendFunc& blend, Primitive primitive,
                                   const Vertex* vertices, std::size_t count, Vec2 move) {
    copyMoved(vertices, count, move, moved_);
    drawBatch(texture, blend, primitive, moved_.data(), moved_.size());
}

RenderBackend* RenderBackend::findLive(std::uint64_t serial) {
    auto it = liveBackends().find(serial);
    return it == liveBackends().end() ? nullptr : it->second;
}

} // namespace engine
