#pragma once
#include <memory>
#include <vector>

#include "DesktopWindow.h"
#include "EngineTest.h"
#include "engine/render/GLRenderBackend.h"
#include "engine/scene/Director.h"

// A real window under the test's X server with the OpenGL backend attached to a
// clean director, assets from this suite's fixtures. Pixels are read back from
// the frame buffer before any swap.
class GLWindowTest : public EngineTest {
protected:
    void SetUp() override;
    void openWindow(int width, int height, float designWidth, float designHeight);
    void TearDown() override;

    // Draws one frame and reads it back.
    void drawAndRead();
    // The colour on screen at a design point (the pixel the point falls in).
    engine::Color4B screenAt(float x, float y) const;
    static engine::Color4B pixel(const std::vector<std::uint8_t>& rgba, int width, int x, int y);
    // RGBA8 rows bottom to top.
    engine::TextureId makeTexture(int width, int height, const std::vector<engine::Color4B>& texels,
                                  bool linear = false, bool repeat = false);

    std::unique_ptr<DesktopWindow> window;
    std::unique_ptr<engine::GLRenderBackend> gl;
    std::vector<std::uint8_t> frame;
    int frameWidth = 0, frameHeight = 0;
};

// Colours equal within `tolerance` per channel (alpha ignored: the screen is opaque).
::testing::AssertionResult colourNear(const engine::Color4B& actual, const engine::Color4B& expected,
                                      int tolerance = 6);
