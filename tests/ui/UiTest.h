#pragma once
#include "EngineTest.h"
#include "engine/io/FileUtils.h"
#include "engine/ui/SpriteFrameCache.h"
#include "engine/ui/TextureCache.h"

// The engine test fixture with this suite's fixture folder as the asset root and
// empty texture and frame caches around each test.
class UiTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::FileUtils::shared().setAssetRoot(RIDGEHAUL_TEST_FIXTURES);
        engine::SpriteFrameCache::shared().removeSpriteFrames();
        engine::TextureCache::shared().removeAllTextures();
    }
    void TearDown() override {
        engine::SpriteFrameCache::shared().removeSpriteFrames();
        engine::TextureCache::shared().removeAllTextures();
        EngineTest::TearDown();
    }
};
