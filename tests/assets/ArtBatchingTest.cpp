// The shipped art is laid out so that a screen batches: the HUD's sprites, the
// menus' buttons, the bars' fills and every bitmap-font label share one texture,
// so drawing them in any order is one draw call.
#include <string>

#include "EngineTest.h"
#include "engine/io/FileUtils.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrame.h"
#include "engine/ui/SpriteFrameCache.h"

namespace {

class ArtBatchingTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto& files = engine::FileUtils::shared();
        // Paths, resolution and scale have to be in place before the atlases below are looked up.
        files.setSearchPaths({"published", "published/ccbi"});
        files.setSearchResolutionsOrder({"hd"});
        engine::Director::shared().setContentScaleFactor(2);
        // Counts draw calls without drawing, so the tests need no window or graphics device.
        engine::Director::shared().setRenderBackend(&backend);
        // A fatal failure here skips the test body, which would otherwise look up frames that were
        // not loaded.
        ASSERT_TRUE(engine::SpriteFrameCache::shared().addSpriteFramesWithFile("hud.json"));
        ASSERT_TRUE(engine::SpriteFrameCache::shared().addSpriteFramesWithFile("menus.json"));
    }

    engine::NullRenderBackend backend;
};

TEST_F(ArtBatchingTest, LabelsBarsAndButtonsShareTheHudTexture) {
    auto& frames = engine::SpriteFrameCache::shared();
    // The reference for the comparisons below. Textures are compared by address, so the same image
    // loaded twice would fail.
    engine::Texture2D* hud = frames.getSpriteFrameByName("btn_pause")->getTexture();
    for (const char* name : {"health_front", "xpscale", "xpscale-sm", "icon_coin", "btn_play", "btn_close"}) {
        ASSERT_TRUE(frames.hasSpriteFrame(name)) << name;
        EXPECT_EQ(frames.getSpriteFrameByName(name)->getTexture(), hud) << name;
    }
    for (const char* font : {"fonts/small.fnt", "fonts/medium.fnt", "fonts/large.fnt"}) {
        engine::LabelBMFont* label = engine::LabelBMFont::create("1,234 MI", font);
        ASSERT_NE(label, nullptr) << font;
        // Names the font at fault, which the draw call count in the next test cannot do.
        EXPECT_EQ(label->getTexture(), hud) << font << " has a texture of its own";
    }
}

TEST_F(ArtBatchingTest, AHudOfLabelsBetweenSpritesIsOneDrawCall) {
    engine::Scene* scene = engine::Scene::create();
    const char* fonts[] = {"fonts/small.fnt", "fonts/medium.fnt", "fonts/large.fnt"};
    const char* sprites[] = {"health_back", "health_front", "btn_play", "icon_coin", "xpscale"};
    // Sprites and labels alternate, so a label with a texture of its own would split the batch
    // between neighbours. The index i % 3 uses the fonts in the order 0, 1, 2, 0, 1.
    for (int i = 0; i < 5; ++i) {
        engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(sprites[i]);
        ASSERT_NE(sprite, nullptr) << sprites[i];
        sprite->setPosition(engine::Vec2(40.0f + 60 * i, 100));
        scene->addChild(sprite);
        engine::LabelBMFont* label = engine::LabelBMFont::create("Miles 12", fonts[i % 3]);
        ASSERT_NE(label, nullptr);
        label->setPosition(engine::Vec2(40.0f + 60 * i, 140));
        scene->addChild(label);
    }
    engine::Director::shared().runWithScene(scene);
    // The count belongs to a finished frame, so one has to be drawn first.
    stepFrames(1);
    // An exact match also catches a scene that drew nothing.
    EXPECT_EQ(backend.drawCallsLastFrame(), 1);
}

} // namespace
