// Sprite-sheet files: parsed, then every sprite of every sheet is made through a
// level loader in each of the three ways a run makes them, and stepped.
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
    const std::string bytes = fuzzsupport::text(data, size);
    std::optional<levelkit::SpriteFileDef> sheets = levelkit::parseSpriteFile(bytes, "fuzz sprite sheet");
    if (!sheets) return 0;
    // The loader reads the file by name, and keeps what it read for its lifetime.
    const std::string path = fuzzsupport::writeScratch("sheet.pshs", bytes);

    auto& director = engine::Director::shared();
    director.reset();
    engine::Scene* scene = engine::Scene::create();
    director.runWithScene(scene);
    {
        b2World world(b2Vec2(0, -9.81f));
        std::unique_ptr<levelkit::LevelLoader> loader = levelkit::LevelLoader::fromDefinition({}, "fuzz level");
        if (loader && loader->addObjectsToWorld(&world, scene)) {
            int made = 0;
            for (const auto& [sheetName, sheet] : sheets->sheets) {
                for (const auto& [spriteName, sprite] : sheet.sprites) {
                    if (made++ > 64) break;
                    loader->createSprite(path, sheetName, spriteName);
                    loader->createBatchSprite(path, sheetName, spriteName, 10);
                    loader->createSpriteInNode(path, sheetName, spriteName, scene);
                }
                for (const auto& [animationName, animation] : sheet.animations)
                    (void)loader->sheetAnimation(sheetName, animationName);
            }
            for (int i = 0; i < 20; ++i) {
                world.Step(1.0f / 60, 4, 2);
                director.drawFrame(1.0f / 60);
            }
        }
        loader.reset();
    }
    director.reset();
    engine::AutoreleasePool::shared().drain();
    return 0;
}
