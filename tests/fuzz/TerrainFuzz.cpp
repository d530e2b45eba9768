// Terrain files: read, then the ground is laid for a long drive, as a run lays it
// chunk after chunk while the camera moves on, and the world steps on the body.
#include <box2d/box2d.h>

#include "FuzzSupport.h"
#include "run/Terrain.h"
#include "run/TerrainListener.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Random.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {
class CountingListener : public TerrainListener {
public:
    void addNewCargo(const engine::Vec2&) override { ++cargo; }
    void addCheckpoint(const engine::Vec2&) override { ++fences; }
    int cargo = 0;
    int fences = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::initOnce();
    const std::string path = fuzzsupport::writeScratch("terrain.json", fuzzsupport::text(data, size));
    auto& director = engine::Director::shared();
    director.reset();
    engine::Scene* scene = engine::Scene::create();
    director.runWithScene(scene);
    {
        b2World world(b2Vec2(0, -9.81f));
        CountingListener listener;
        engine::Random random(7);
        Terrain* terrain = Terrain::create(&world);
        terrain->retain();
        terrain->setRandom(&random);
        terrain->setLayer(&listener);
        terrain->setTerrainFile(path);
        scene->addChild(terrain);
        // Far enough for several chunks of the real files.
        const float window = director.getWinSize().width;
        for (int i = 1; i <= 40; ++i) {
            terrain->setOffSetX(static_cast<float>(i) * window);
            world.Step(1.0f / 30, 4, 1);
        }
        director.drawFrame(1.0f / 60);
        terrain->removeFromParent();
        terrain->release();
    }
    director.reset();
    engine::AutoreleasePool::shared().drain();
    return 0;
}
