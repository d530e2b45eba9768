// PNG images, as every texture of the asset tree is read: decoded into pixels
// that must match the size the image claims, then drawn by a sprite.
#include <cstdlib>

#include "FuzzSupport.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Texture2D.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::initOnce();
    engine::Texture2D* texture = engine::Texture2D::createWithPngData(fuzzsupport::text(data, size), "fuzz image", true);
    if (texture) {
        // Held across the director's reset, which drains the autorelease pool.
        texture->retain();
        const std::size_t expected = static_cast<std::size_t>(texture->getPixelsWide()) *
                                     static_cast<std::size_t>(texture->getPixelsHigh()) * 4;
        if (texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0 || texture->getPixels().size() != expected)
            std::abort();
        auto& director = engine::Director::shared();
        director.reset();
        engine::Scene* scene = engine::Scene::create();
        director.runWithScene(scene);
        if (engine::Sprite* sprite = engine::Sprite::createWithTexture(texture)) scene->addChild(sprite);
        director.drawFrame(1.0f / 60);
        director.reset();
        texture->release();
    }
    engine::AutoreleasePool::shared().drain();
    return 0;
}
