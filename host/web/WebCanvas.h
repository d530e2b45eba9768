#pragma once
#include <SDL.h>

#include <memory>
#include <string>

// The page's canvas as SDL's window, with a WebGL 1 context (OpenGL ES 2.0) for
// the engine's GL backend. The page's style sizes the canvas to the window;
// fit() gives it that many device pixels (CSS size times the pixel ratio), so the
// game draws sharp on a high-density screen. SDL reports the mouse in units of
// the window as it was made; pixelScale() turns them into canvas pixels.
class WebCanvas {
public:
    static constexpr const char* kSelector = "#canvas";

    static std::unique_ptr<WebCanvas> open(std::string& error);
    ~WebCanvas();
    WebCanvas(const WebCanvas&) = delete;
    WebCanvas& operator=(const WebCanvas&) = delete;

    // Follows the canvas's size on the page; true when its pixel size changed.
    bool fit();
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    float pixelScaleX() const;
    float pixelScaleY() const;
    // The size fit() would give the canvas now, in device pixels.
    static void wantedSize(int& width, int& height);

private:
    WebCanvas() = default;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    int pixelWidth_ = 0, pixelHeight_ = 0;
};
