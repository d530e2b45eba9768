// Designer files: read into a node tree on a running scene and stepped, so the
// timelines the file declares are run too.
#include "FuzzSupport.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/designer/DesignerReader.h"
#include "engine/designer/LoaderRegistry.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/SpriteFrameCache.h"
#include "engine/ui/TextureCache.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::initOnce();
    // The images, atlas and font the seed files name, as the only assets.
    static const bool assetsReady = [] {
        std::vector<std::string> files;
        for (const char* name : {"atlas.json", "atlas.png", "font.fnt", "font.png", "white.png", "layout.ccbi"})
            files.push_back(std::string(RIDGEHAUL_DESIGNER_FIXTURES) + "/" + name);
        fuzzsupport::useScratchAssets(files);
        return true;
    }();
    (void)assetsReady;
    auto& director = engine::Director::shared();
    director.reset();
    engine::Scene* scene = engine::Scene::create();
    director.runWithScene(scene);
    director.drawFrame(1.0f / 60);

    engine::LoaderRegistry* registry = engine::LoaderRegistry::create();
    engine::DesignerReader* reader = engine::DesignerReader::create(registry);
    reader->retain();
    engine::Node* root = reader->readNodeGraphFromString(fuzzsupport::text(data, size), "fuzz input");
    if (root) {
        scene->addChild(root);
        for (int i = 0; i < 20; ++i) director.drawFrame(0.1f);
        root->removeFromParent();
    }
    reader->release();
    director.reset();
    engine::AutoreleasePool::shared().drain();
    engine::SpriteFrameCache::shared().removeSpriteFrames();
    engine::TextureCache::shared().removeAllTextures();
    return 0;
}
