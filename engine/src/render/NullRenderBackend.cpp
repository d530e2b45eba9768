/*
 * Implements a render backend that draws nothing: batches only add to call and vertex counters,
 * textures are kept as sizes under increasing ids, and pixel reads give zeros. A frame starts by
 * clearing the running counters and ends by publishing them as the last screen frame. While a
 * render target is open, the frame counts as a target frame instead and the screen's setup is put
 * back. Targets form a stack, and a target's frame belongs between its begin and end calls.
 */
#include "engine/render/NullRenderBackend.h"

#include "engine/core/Log.h"

namespace engine {

void NullRenderBackend::beginFrame(const FrameSetup& setup) {
    setup_ = setup;
    // Taken only outside targets, because readPixels reports this size for texture 0.
    if (targets_.empty()) screenSetup_ = setup;
    calls_ = 0;
    vertices_ = 0;
}

void NullRenderBackend::drawBatch(TextureId, const BlendFunc&, Primitive, const Vertex*,
                                  std::size_t count) {
    ++calls_;
    vertices_ += count;
}

void NullRenderBackend::drawMovedBatch(TextureId, const BlendFunc&, Primitive, const Vertex*,
                                       std::size_t count, Vec2) {
    ++calls_;
    vertices_ += count;
}

void NullRenderBackend::endFrame() {
    if (!targets_.empty()) {
        // A frame into a target does not count as a screen frame.
        ++targetFrames_;
        setup_ = screenSetup_;
        return;
    }
    ++frames_;
    lastFrameCalls_ = calls_;
    lastFrameVertices_ = vertices_;
}

TextureId NullRenderBackend::createTexture(int width, int height, const std::uint8_t*,
                                           const TextureOptions&) {
    // Id 0 is the failure value, so nothing is stored under it here.
    if (width <= 0 || height <= 0) return 0;
    TextureId id = nextTexture_++;
    textures_[id] = Size(static_cast<float>(width), static_cast<float>(height));
    return id;
}

void NullRenderBackend::deleteTexture(TextureId texture) { textures_.erase(texture); }

bool NullRenderBackend::beginRenderToTexture(int width, int height) {
    if (width <= 0 || height <= 0) {
        log("NullRenderBackend: render target %dx%d refused", width, height);
        return false;
    }
    // The target's own beginFrame clears the counters, so they are saved first. With 3 calls
    // counted before the target, endRenderToTexture brings the 3 back.
    targets_.push_back({width, height, calls_, vertices_});
    return true;
}

TextureId NullRenderBackend::endRenderToTexture() {
    if (targets_.empty()) {
        log("NullRenderBackend: endRenderToTexture without a target");
        return 0;
    }
    Target target = targets_.back();
    targets_.pop_back();
    calls_ = target.previousCalls;
    vertices_ = target.previousVertices;
    return createTexture(target.width, target.height, nullptr, TextureOptions());
}

bool NullRenderBackend::readPixels(TextureId texture, std::vector<std::uint8_t>& rgba, int& width,
                                   int& height) {
    if (texture == 0) {
        width = static_cast<int>(screenSetup_.framePixels.width);
        height = static_cast<int>(screenSetup_.framePixels.height);
    } else {
        auto it = textures_.find(texture);
        if (it == textures_.end()) return false;
        width = static_cast<int>(it->second.width);
        height = static_cast<int>(it->second.height);
    }
    if (width <= 0 || height <= 0) return false;
    rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    return true;
}

} // namespace engine
