// A scene change lets go of the images only the old screen used, and the caches
// read them again when a later screen asks; a texture read from a file hands its
// pixels to the backend and reads the file again for a new backend.
#include <gtest/gtest.h>

#include "UiTest.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrame.h"
#include "engine/ui/Texture2D.h"

using namespace engine;

class ImageLifetimeTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Director::shared().setRenderBackend(&backend);
    }
    static std::string key(const char* name) { return FileUtils::shared().fullPathForFilename(name); }

    NullRenderBackend backend;
};

TEST_F(ImageLifetimeTest, ASceneChangeReleasesTheTexturesOfThePreviousScreenOnly) {
    auto& textures = TextureCache::shared();
    auto& frames = SpriteFrameCache::shared();
    ASSERT_TRUE(frames.addSpriteFramesWithFile("atlas.json"));
    Scene* first = Scene::create();
    first->addChild(Sprite::createWithSpriteFrameName("plain.png"));
    first->addChild(Sprite::create("font.png"));
    Director::shared().runWithScene(first);
    stepFrames(2);

    Scene* second = Scene::create();
    second->addChild(Sprite::create("white.png"));
    Director::shared().replaceScene(second);
    // Still there while the first scene might be: only the frame after the swap drops them.
    EXPECT_NE(textures.getTextureForKey(key("atlas.png")), nullptr);
    stepFrames(1);
    EXPECT_EQ(textures.getTextureForKey(key("atlas.png")), nullptr);
    EXPECT_EQ(textures.getTextureForKey(key("font.png")), nullptr);
    EXPECT_NE(textures.getTextureForKey(key("white.png")), nullptr) << "the new screen's image went too";
    EXPECT_EQ(backend.liveTextures(), 1u) << "the backend still holds the old screen's textures";

    // A frame of the dropped atlas is still known by name and comes back with its atlas.
    EXPECT_TRUE(frames.hasSpriteFrame("rotated.png"));
    SpriteFrame* again = frames.getSpriteFrameByName("rotated.png");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isRotated());
    EXPECT_EQ(again->getTexture(), textures.getTextureForKey(key("atlas.png")));
    EXPECT_EQ(again->getTexture()->getPixelsWide(), 64);
}

TEST_F(ImageLifetimeTest, AFrameInUseStaysTheSameObjectWhenItsAtlasIsReadAgain) {
    auto& frames = SpriteFrameCache::shared();
    ASSERT_TRUE(frames.addSpriteFramesWithFile("atlas.json"));
    Scene* first = Scene::create();
    Sprite* kept = Sprite::createWithSpriteFrameName("plain.png");
    first->addChild(kept);
    Director::shared().runWithScene(first);
    Director::shared().replaceScene(Scene::create());
    kept->retain();  // a node that outlives its screen, as a shared HUD piece might
    stepFrames(2);
    EXPECT_EQ(frames.getSpriteFrameByName("trimmed.png")->getTexture(), kept->getTexture());
    EXPECT_TRUE(kept->isFrameDisplayed(frames.getSpriteFrameByName("plain.png")));
    kept->release();
}

TEST_F(ImageLifetimeTest, AnUploadedFileTextureGivesUpItsPixelsAndReadsThemForANewBackend) {
    Texture2D* texture = TextureCache::shared().addImage("atlas.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixels().size(), 64u * 32u * 4u);
    EXPECT_NE(texture->getName(&backend), 0u);
    EXPECT_TRUE(texture->getPixels().empty());
    EXPECT_EQ(texture->pixelAt(0, 0), (Color4B{0, 0, 0, 0}));

    NullRenderBackend other;
    EXPECT_NE(texture->getName(&other), 0u);
    EXPECT_EQ(other.liveTextures(), 1u);

    // Pixels made in memory have no file to come back from, so they stay.
    Texture2D* made = Texture2D::createWithRgba(std::vector<std::uint8_t>(4 * 4 * 4, 255), 4, 4, true);
    EXPECT_NE(made->getName(&backend), 0u);
    EXPECT_EQ(made->pixelAt(3, 3), (Color4B{255, 255, 255, 255}));
}
