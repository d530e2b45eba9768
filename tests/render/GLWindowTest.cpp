/*
 * Opens a real window with an OpenGL backend for each test, draws frames through the shared
 * Director and reads them back as RGBA bytes for colour checks. A test calls openWindow first,
 * since drawAndRead and makeTexture use the backend it creates. drawAndRead fills the frame buffer
 * that screenAt then samples, so a probe sees the last frame read, not later changes to the scene.
 */
#include "GLWindowTest.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/io/FileUtils.h"
#include "engine/ui/SpriteFrameCache.h"
#include "engine/ui/TextureCache.h"

// The caches are shared across tests, so they are emptied here lest an entry made with an earlier
// backend be reused.
void GLWindowTest::SetUp() {
    EngineTest::SetUp();
    engine::FileUtils::shared().setAssetRoot(RIDGEHAUL_TEST_FIXTURES);
    engine::SpriteFrameCache::shared().removeSpriteFrames();
    engine::TextureCache::shared().removeAllTextures();
}

// A failed ASSERT returns from this function only, so callers check HasFatalFailure before going
// on.
void GLWindowTest::openWindow(int width, int height, float designWidth, float designHeight) {
    std::string error;
    window = DesktopWindow::open("render test", width, height, error);
    ASSERT_TRUE(window) << "no window: " << error << " (window tests run inside tests/support/with-xvfb.sh)";
    gl = std::make_unique<engine::GLRenderBackend>();
    ASSERT_TRUE(gl->init());
    int w = 0, h = 0;
    window->drawableSize(w, h);
    // Tests probe exact pixels, so a drawable scaled differently from the requested size stops the
    // test here.
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    auto& director = engine::Director::shared();
    director.setFrameSize(engine::Size(static_cast<float>(w), static_cast<float>(h)));
    director.setDesignResolutionSize(designWidth, designHeight, engine::ResolutionPolicy::ShowAll);
    director.setRenderBackend(gl.get());
}

void GLWindowTest::TearDown() {
    EngineTest::TearDown();
    // Cached textures go while the backend that holds them is still alive.
    engine::SpriteFrameCache::shared().removeSpriteFrames();
    engine::TextureCache::shared().removeAllTextures();
    // Reverse order of openWindow: the backend goes before the window it was initialised in.
    gl.reset();
    window.reset();
}

void GLWindowTest::drawAndRead() {
    engine::Director::shared().drawFrame(1.0f / 60);
    ASSERT_TRUE(gl->readPixels(0, frame, frameWidth, frameHeight));
}

// Four bytes per pixel, rows packed without padding; coordinates are not range-checked.
engine::Color4B GLWindowTest::pixel(const std::vector<std::uint8_t>& rgba, int width, int x, int y) {
    std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

// Takes design points: with a 480x320 design in an 1136x640 frame, x = 45 gives 88 + 45 * 2 =
// pixel 178.
engine::Color4B GLWindowTest::screenAt(float x, float y) const {
    auto& director = engine::Director::shared();
    engine::Rect vp = director.getViewport();
    float scale = director.getFrameScale();
    int px = static_cast<int>(std::floor(vp.origin.x + x * scale));
    int py = static_cast<int>(std::floor(vp.origin.y + y * scale));
    return pixel(frame, frameWidth, px, py);
}

engine::TextureId GLWindowTest::makeTexture(int width, int height, const std::vector<engine::Color4B>& texels,
                                            bool linear, bool repeat) {
    std::vector<std::uint8_t> rgba;
    for (const engine::Color4B& c : texels) rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
    engine::TextureOptions options;
    options.linearFilter = linear;
    options.repeat = repeat;
    return gl->createTexture(width, height, rgba.data(), options);
}

::testing::AssertionResult colourNear(const engine::Color4B& actual, const engine::Color4B& expected, int tolerance) {
    // Alpha is not compared; the channels promote to int, so differences can go negative without
    // wrapping.
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour (" << int(actual.r) << "," << int(actual.g) << ","
                                         << int(actual.b) << ") expected (" << int(expected.r) << ","
                                         << int(expected.g) << "," << int(expected.b) << ") within " << tolerance;
}
