#pragma once
// What the draw-caching tests share: a backend that keeps the last frame's vertices,
// and the check that a node changed after its first frame draws what a node made in
// the changed state draws.
#include <functional>
#include <vector>

#include "engine/render/NullRenderBackend.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

class FrameRecordingBackend : public engine::NullRenderBackend {
public:
    std::vector<engine::Vertex> vertices;  // what the last frame handed over
    void beginFrame(const engine::FrameSetup& setup) override {
        vertices.clear();
        NullRenderBackend::beginFrame(setup);
    }
    void drawBatch(engine::TextureId texture, const engine::BlendFunc& blend, engine::Primitive primitive,
                   const engine::Vertex* v, std::size_t count) override {
        vertices.insert(vertices.end(), v, v + count);
        NullRenderBackend::drawBatch(texture, blend, primitive, v, count);
    }
};

inline bool sameVertices(const std::vector<engine::Vertex>& a, const std::vector<engine::Vertex>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].u != b[i].u || a[i].v != b[i].v || !(a[i].color == b[i].color))
            return false;
    return true;
}

// `build` fills a new scene and gives back the change to make. The change is made
// before the first frame, or after it with one more frame drawn; the last frame's
// vertices are returned and the stage is cleared, the backend left in place.
using ChangeBuilder = std::function<std::function<void()>(engine::Scene*)>;
inline std::vector<engine::Vertex> drawnWithChange(FrameRecordingBackend& backend, bool afterFirstFrame,
                                                   const ChangeBuilder& build) {
    auto& director = engine::Director::shared();
    engine::Scene* scene = engine::Scene::create();
    const std::function<void()> change = build(scene);
    if (!afterFirstFrame) change();
    director.runWithScene(scene);
    director.drawFrame(1.0f / 60.0f);
    if (afterFirstFrame) {
        change();
        director.drawFrame(1.0f / 60.0f);
    }
    std::vector<engine::Vertex> drawn = backend.vertices;
    director.reset();
    director.setRenderBackend(&backend);
    return drawn;
}
