#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A resizable SDL window with an OpenGL context current on this thread: OpenGL 2.1
// where the driver offers it, OpenGL ES 2.0 otherwise, with vsync when the
// display allows it.
class DesktopWindow {
public:
    // Null with `error` set when there is no display or no usable context.
    static std::unique_ptr<DesktopWindow> open(const std::string& title, int width, int height, std::string& error);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    void swap();
    // The drawing surface in pixels (differs from the window size on HiDPI screens).
    void drawableSize(int& width, int& height) const;
    // Drawable pixels per window unit.
    void pixelScale(float& x, float& y) const;
    // Fullscreen at the desktop's resolution, or back to the window.
    void setFullscreen(bool on);
    bool isFullscreen() const;
    // The window's size in window units (what SDL_CreateWindow takes).
    void windowSize(int& width, int& height) const;
    void setWindowSize(int width, int height);
    // RGBA8 pixels, rows bottom to top (as PngFile gives them).
    void setIcon(int width, int height, const std::vector<std::uint8_t>& rgba);
    bool hasVsync() const { return vsync_; }
    bool isGLES() const { return gles_; }
    SDL_Window* sdlWindow() const { return window_; }

private:
    DesktopWindow() = default;

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool vsync_ = false;
    bool gles_ = false;
};
