/*
 * Opens an OpenGL ES 2.0 context on the page's canvas through SDL and keeps the canvas's pixel
 * count in step with its size on the page. open() does the set-up and the first fit(); later calls
 * to fit() follow the page, and after one returns true the pixel scales have changed too.
 */
#include "WebCanvas.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

std::unique_ptr<WebCanvas> WebCanvas::open(std::string& error) {
    // Fingers arrive as fingers; SDL's copies of them as a mouse would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // A failure here returns before a WebCanvas exists, so the destructor's SDL_QuitSubSystem only
    // ever pairs with an init that worked. From the next step on, an early return lets the
    // destructor free whatever was made.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<WebCanvas> canvas(new WebCanvas());
    int width = 0, height = 0;
    wantedSize(width, height);
    // SDL reads these attributes when it makes the window and context, so they must all be set
    // before either.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    // An opaque canvas: the page never shows through where the frame's alpha is below one.
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    canvas->window_ = SDL_CreateWindow("Ridgehaul", 0, 0, width, height, SDL_WINDOW_OPENGL);
    if (!canvas->window_) {
        error = SDL_GetError();
        return nullptr;
    }
    canvas->context_ = SDL_GL_CreateContext(canvas->window_);
    if (!canvas->context_) {
        error = std::string("no WebGL: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(canvas->window_, canvas->context_);
    canvas->fit();
    return canvas;
}

WebCanvas::~WebCanvas() {
    // The context goes before its window, and both before the video subsystem they depend on.
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WebCanvas::wantedSize(int& width, int& height) {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(kSelector, &cssWidth, &cssHeight);
    const double ratio = std::max(1.0, emscripten_get_device_pixel_ratio());
    // 375 CSS pixels at a ratio of 1.5 are 562.5, rounded to 563. A canvas with no size on the
    // page still gets one pixel.
    width = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
    height = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
}

bool WebCanvas::fit() {
    int width = 0, height = 0;
    wantedSize(width, height);
    // Setting a canvas's size clears it even when the size is the same, so an unchanged size must
    // stop here. The stored size starts at 0 and the wanted one is at least 1, so the first call
    // goes through.
    if (width == pixelWidth_ && height == pixelHeight_) return false;
    emscripten_set_canvas_element_size(kSelector, width, height);
    pixelWidth_ = width;
    pixelHeight_ = height;
    return true;
}

float WebCanvas::pixelScaleX() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // 1600 canvas pixels over a window SDL reports as 800 wide give 2; a zero width gives 1 rather
    // than a division by zero.
    return w > 0 ? static_cast<float>(pixelWidth_) / static_cast<float>(w) : 1.0f;
}

float WebCanvas::pixelScaleY() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return h > 0 ? static_cast<float>(pixelHeight_) / static_cast<float>(h) : 1.0f;
}
