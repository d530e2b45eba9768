// Render targets through the null backend, as headless runs take snapshots.
#include "EngineTest.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"

// Renders small scenes into off-screen targets with a null backend installed as the director's
// backend, then checks sizes, texture ids and the counters that the backend keeps. The fixture
// owns the backend and the director gets just a pointer to it, so a test can swap or remove it to
// see what a target does then. Targets come from the autorelease pool, which is why the lifetime
// test has to drain that pool before it looks for the deleted texture. The last test drives a
// backend of its own directly, without director or target.
class RenderTextureTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Director::shared().setRenderBackend(&backend);
    }
    engine::NullRenderBackend backend;
};

// The size given is in points and stays the content size, while the pixel size is multiplied by
// the scale: 300 x 200 at scale 4 gives 1200 x 800 pixels.
TEST_F(RenderTextureTest, SizeInPixelsFollowsTheContentScaleFactor) {
    struct Case {
        float scale;
        int width, height;
    } cases[] = {{1, 300, 200}, {2, 600, 400}, {4, 1200, 800}};
    for (const Case& c : cases) {
        engine::Director::shared().setContentScaleFactor(c.scale);
        auto* target = engine::RenderTexture::create(300, 200);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->getPixelWidth(), c.width);
        EXPECT_EQ(target->getPixelHeight(), c.height);
        EXPECT_EQ(target->getContentSize(), engine::Size(300, 200));
    }
}

TEST_F(RenderTextureTest, RenderingGivesATextureAndCountsItsDrawCalls) {
    auto* scene = engine::Scene::create();
    scene->addChild(engine::LayerColor::create(engine::Color4B{1, 2, 3, 255}, 480, 320));
    scene->addChild(engine::LayerColor::create(engine::Color4B{1, 2, 3, 255}, 40, 30));
    auto* target = engine::RenderTexture::create(300, 200);
    ASSERT_NE(target, nullptr);
    // Creating a target makes no texture yet; the id stays 0 until the first render.
    EXPECT_EQ(target->getTextureId(), 0u);
    ASSERT_TRUE(target->render(scene));
    engine::TextureId first = target->getTextureId();
    EXPECT_NE(first, 0u);
    EXPECT_EQ(target->getDrawCalls(), 1);  // two plain quads merge
    EXPECT_EQ(backend.targetFrames(), 1);
    EXPECT_EQ(backend.frames(), 0);  // no screen frame was drawn
    std::vector<std::uint8_t> pixels;
    ASSERT_TRUE(target->readPixels(pixels));
    // Four bytes for each pixel: 300 x 200 x 4 = 240000.
    EXPECT_EQ(pixels.size(), 300u * 200 * 4);

    // Rendering again replaces the texture rather than leaking the old one.
    ASSERT_TRUE(target->render(scene));
    EXPECT_EQ(backend.liveTextures(), 1u);
    target->retain();
    target->release();
}

TEST_F(RenderTextureTest, ReleasingTheTargetDeletesItsTexture) {
    auto* target = engine::RenderTexture::create(30, 20);
    ASSERT_NE(target, nullptr);
    // This extra reference is given back below, so the one still held by the pool is the last, and
    // draining the pool is what destroys the target and its texture.
    target->retain();
    ASSERT_TRUE(target->render(engine::Scene::create()));
    EXPECT_EQ(backend.liveTextures(), 1u);
    target->release();
    engine::AutoreleasePool::shared().drain();
    EXPECT_EQ(backend.liveTextures(), 0u);
}

TEST_F(RenderTextureTest, ASnapshotInsideAFrameDoesNotChangeThatFramesCounts) {
    auto& renderer = engine::Director::shared().getRenderer();
    renderer.beginFrame(engine::FrameSetup{});
    engine::Vertex quad[4];
    renderer.addQuad(0, engine::BlendFunc(), quad);
    // Flushing sends the quad out as the screen frame's one draw call before the snapshot starts,
    // so the count checked after endFrame must still be 1 although a target was rendered in
    // between.
    renderer.flush();
    auto* target = engine::RenderTexture::create(30, 20);
    ASSERT_TRUE(target->render(engine::Scene::create()));
    renderer.endFrame();
    EXPECT_EQ(backend.drawCallsLastFrame(), 1);
    EXPECT_EQ(backend.frames(), 1);
}

TEST_F(RenderTextureTest, RefusesWithoutABackendOrSize) {
    engine::LogCapture logs;
    EXPECT_EQ(engine::RenderTexture::create(0, 200), nullptr);
    EXPECT_EQ(engine::RenderTexture::create(300, -1), nullptr);
    // The sizes are tried while a backend is still present, so those two refusals come from the
    // size alone; this last one comes from the missing backend and is logged.
    engine::Director::shared().setRenderBackend(nullptr);
    EXPECT_EQ(engine::RenderTexture::create(300, 200), nullptr);
    EXPECT_TRUE(logs.contains("no render backend"));
}

TEST_F(RenderTextureTest, AReplacedBackendIsNotDrawnThrough) {
    auto* target = engine::RenderTexture::create(30, 20);
    ASSERT_NE(target, nullptr);
    engine::NullRenderBackend other;
    // The target was created under the fixture's backend, and its texture ids would mean nothing
    // to another one. Rendering must fail and leave the new backend's target count at 0.
    engine::Director::shared().setRenderBackend(&other);
    engine::LogCapture logs;
    EXPECT_FALSE(target->render(engine::Scene::create()));
    EXPECT_TRUE(logs.contains("backend is gone"));
    EXPECT_EQ(other.targetFrames(), 0);
}

TEST(NullRenderBackendTargets, NestAndReadBack) {
    engine::NullRenderBackend backend;
    EXPECT_FALSE(backend.beginRenderToTexture(0, 10));
    ASSERT_TRUE(backend.beginRenderToTexture(8, 4));
    ASSERT_TRUE(backend.beginRenderToTexture(2, 2));
    // Targets close innermost first: this ends the 2 x 2 one and the next call the 8 x 4 one,
    // which the size read back below confirms. A third call finds nothing open and returns 0.
    engine::TextureId inner = backend.endRenderToTexture();
    engine::TextureId outer = backend.endRenderToTexture();
    EXPECT_NE(inner, 0u);
    EXPECT_NE(outer, inner);
    EXPECT_EQ(backend.endRenderToTexture(), 0u);
    std::vector<std::uint8_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(backend.readPixels(outer, pixels, w, h));
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 4);
    EXPECT_EQ(pixels.size(), 8u * 4 * 4);
    EXPECT_FALSE(backend.readPixels(999, pixels, w, h));
}
