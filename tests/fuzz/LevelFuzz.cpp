// Level files: parsed, built into a world under a running scene, stepped with
// contacts reported, animations looked up, and taken down again as a run does.
#include <box2d/box2d.h>

#include "FuzzSupport.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "levelkit/FileReader.h"
#include "levelkit/LevelLoader.h"
#include "levelkit/LevelSprite.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::initOnce();
    std::optional<levelkit::LevelDef> level = levelkit::parseLevel(fuzzsupport::text(data, size), "fuzz level");
    if (!level) return 0;
    std::vector<std::string> animations;
    // The names are copied out now because the definition is moved into the loader below.
    for (const auto& [name, animation] : level->animations) animations.push_back(name);

    auto& director = engine::Director::shared();
    director.reset();
    engine::Scene* scene = engine::Scene::create();
    director.runWithScene(scene);
    {
        // The world is declared before the loader and so outlives it.
        b2World world(b2Vec2(0, -9.81f));
        std::unique_ptr<levelkit::LevelLoader> loader = levelkit::LevelLoader::fromDefinition(std::move(*level), "fuzz level");
        if (loader && loader->addObjectsToWorld(&world, scene)) {
            // The handlers keep a reference to this local, so the last world step has to come
            // before the block ends.
            int contacts = 0;
            // Starting b at a registers each unordered pair once, a tag with itself included: 4 +
            // 3 + 2 + 1 = 10 handlers.
            for (int a = 0; a < 4; ++a)
                for (int b = a; b < 4; ++b)
                    loader->registerContactHandler(a, b, [&contacts](const levelkit::Contact&) { ++contacts; });
            for (const std::string& name : animations) (void)loader->levelAnimation(name);
            for (int i = 0; i < 30; ++i) {
                world.Step(1.0f / 60, 4, 2);
                director.drawFrame(1.0f / 60);
            }
            loader->removeAllPhysics();
            // Steps once more after the physics is removed, so that a body or contact left half
            // taken down would show up here.
            world.Step(1.0f / 60, 4, 2);
        }
        // Destroys the loader while both the world and the running scene still exist.
        loader.reset();
    }
    director.reset();
    engine::AutoreleasePool::shared().drain();
    return 0;
}
