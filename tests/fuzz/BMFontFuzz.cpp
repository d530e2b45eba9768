// Bitmap-font files: parsed, then loaded by a label (with the real page image
// next to the file) that lays out and draws text of every printable character,
// line breaks, multi-byte characters and the input's own bytes, in each alignment.
#include "FuzzSupport.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/BMFontConfiguration.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/TextureCache.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::initOnce();
    static const bool pagesCopied = [] {
        // Pages the real fonts name, found next to the font file as in the asset tree.
        auto& files = engine::FileUtils::shared();
        for (const char* page : {"small.png", "medium.png", "large.png"}) {
            const std::string from = files.fullPathForFilename(std::string("sd/fonts/") + page);
            if (!from.empty())
                std::filesystem::copy_file(from, fuzzsupport::scratchDir() + page,
                                           std::filesystem::copy_options::overwrite_existing);
        }
        return true;
    }();
    (void)pagesCopied;
    const std::string bytes = fuzzsupport::text(data, size);
    (void)engine::BMFontConfiguration::parse(bytes, "fuzz font");

    const std::string path = fuzzsupport::writeScratch("font.fnt", bytes);
    engine::BMFontConfiguration::purgeCache();
    auto& director = engine::Director::shared();
    director.reset();
    engine::Scene* scene = engine::Scene::create();
    director.runWithScene(scene);
    std::string text;
    for (char c = ' '; c < 127; ++c) text += c;
    text += "\n\n\xc3\xa9\xe2\x82\xac\xf0\x9f\x9a\x9a\n\xff\xfe end";
    for (auto alignment : {engine::TextHAlignment::Left, engine::TextHAlignment::Center, engine::TextHAlignment::Right}) {
        if (engine::LabelBMFont* label = engine::LabelBMFont::create(text, path, alignment)) {
            scene->addChild(label);
            label->setString("0123456789 coins\n$1,000");
            // The input's own bytes as text too: the label's decoder meets any byte sequence.
            label->setString(bytes.substr(0, 512));
        }
    }
    director.drawFrame(1.0f / 60);
    director.reset();
    engine::AutoreleasePool::shared().drain();
    engine::BMFontConfiguration::purgeCache();
    return 0;
}
