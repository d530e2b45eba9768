// Sprite atlases in the JSON-hash layout, against a texture the size of the real
// atlas pages; every frame the input names is drawn by a sprite if the cache
// took it, plainly and flipped.
#include <rapidjson/document.h>

#include "FuzzSupport.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrame.h"
#include "engine/ui/SpriteFrameCache.h"
#include "engine/ui/Texture2D.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::initOnce();
    static engine::Texture2D* texture = [] {
        engine::Texture2D* t = engine::Texture2D::createWithRgba(std::vector<std::uint8_t>(1024 * 1024 * 4, 200), 1024, 1024, true);
        t->retain();
        return t;
    }();
    const std::string json = fuzzsupport::text(data, size);
    auto& cache = engine::SpriteFrameCache::shared();
    cache.removeSpriteFrames();
    if (cache.addSpriteFramesWithJson(json, texture, "fuzz atlas")) {
        // The frame names, from the input itself.
        std::vector<std::string> names;
        rapidjson::Document doc;
        doc.Parse(json.c_str(), json.size());
        if (!doc.HasParseError() && doc.IsObject() && doc.HasMember("frames") && doc["frames"].IsObject())
            for (const auto& m : doc["frames"].GetObject()) names.emplace_back(m.name.GetString(), m.name.GetStringLength());
        auto& director = engine::Director::shared();
        director.reset();
        engine::Scene* scene = engine::Scene::create();
        director.runWithScene(scene);
        for (const std::string& name : names) {
            if (!cache.hasSpriteFrame(name)) continue;
            if (engine::Sprite* s = engine::Sprite::createWithSpriteFrameName(name)) {
                scene->addChild(s);
                if (engine::Sprite* flipped = engine::Sprite::createWithSpriteFrameName(name)) {
                    flipped->setFlipX(true);
                    flipped->setFlipY(true);
                    scene->addChild(flipped);
                }
            }
        }
        director.drawFrame(1.0f / 60);
        director.reset();
    }
    cache.removeSpriteFrames();
    engine::AutoreleasePool::shared().drain();
    return 0;
}
