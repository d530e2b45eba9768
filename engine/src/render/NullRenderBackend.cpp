#include "engine/render/NullRenderBackend.h"

namespace engine {

void NullRenderBackend::beginFrame(const FrameSetup& setup) {
    setup_ = setup;
    calls_ = 0;
    vertices_ = 0;
}

void NullRenderBackend::drawBatch(TextureId, const BlendFunc&, Primitive,
                                  const std::vector<Vertex>& vertices) {
    ++calls_;
    vertices_ += vertices.size();
}

void NullRenderBackend::endFrame() {
    ++frames_;
    lastFrameCalls_ = calls_;
    lastFrameVertices_ = vertices_;
}

TextureId NullRenderBackend::createTexture(int width, int height, const std::uint8_t*,
                                           const TextureOptions&) {
    if (width <= 0 || height <= 0) return 0;
    TextureId id = nextTexture_++;
    textures_[id] = Size(static_cast<float>(width), static_cast<float>(height));
    return id;
}

void NullRenderBackend::deleteTexture(TextureId texture) { textures_.erase(texture); }

} // namespace engine
