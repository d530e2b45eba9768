/*
 * Opens an SDL window with an OpenGL context and wraps the SDL calls that size, scale, swap and
 * decorate it. Construction goes through open(), which loads SDL, starts its video subsystem,
 * turns down an off-screen driver nobody asked for and then tries the context kinds in turn, each
 * with a new window. An object it returns has both handles set, and the other methods use them
 * without checking. The destructor takes down the context, the window and the video subsystem, in
 * that order.
 */
#include "DesktopWindow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/platform/SdlLibrary.h"

std::unique_ptr<DesktopWindow> DesktopWindow::open(const std::string& title, int width, int height,
                                                   std::string& error) {
    if (!engine::SdlLibrary::open(engine::SdlLibrary::Part::Sdl, error)) return nullptr;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // With no display SDL settles for drawing off screen; nobody would see the
    // window, so that counts as no display unless someone asked for it by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    // A variable that is set but empty counts as not asking for a driver.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver && (!asked || !*asked) && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy"))) {
        error = std::string("only the ") + driver + " video driver is available";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    std::unique_ptr<DesktopWindow> window(new DesktopWindow());
    struct Attempt {
        int profile, major, minor;
        bool gles;
    };
    // Tried in this order, and the first to yield a context wins. ES is reached only when the
    // desktop profile has failed, at either the window or the context.
    const Attempt attempts[] = {{SDL_GL_CONTEXT_PROFILE_COMPATIBILITY, 2, 1, false},
                                {SDL_GL_CONTEXT_PROFILE_ES, 2, 0, true}};
    for (const Attempt& attempt : attempts) {
        // SDL reads these attributes when it creates the window, so they must be set before
        // SDL_CreateWindow. The reset clears what the previous attempt asked for.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, attempt.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, attempt.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, attempt.minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        window->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                           height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window->window_) {
            error = SDL_GetError();
            continue;
        }
        window->context_ = SDL_GL_CreateContext(window->window_);
        if (window->context_) {
            window->gles_ = attempt.gles;
            break;
        }
        error = SDL_GetError();
        // The next attempt needs a window made with its own attributes. Clearing the pointer keeps
        // the destructor from destroying this window a second time if that attempt makes none.
        SDL_DestroyWindow(window->window_);
        window->window_ = nullptr;
    }
    if (!window->context_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GL_MakeCurrent(window->window_, window->context_);
    // The swap interval applies to the current context, so this must follow SDL_GL_MakeCurrent. A
    // refusal is no error: the window is still returned, with vsync_ false.
    window->vsync_ = SDL_GL_SetSwapInterval(1) == 0;
    return window;
}

DesktopWindow::~DesktopWindow() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void DesktopWindow::swap() { SDL_GL_SwapWindow(window_); }

void DesktopWindow::drawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }

// A window of 800 by 600 units with a drawable of 1600 by 1200 pixels gives 2 and 2. A side of
// length 0 gives 1, which avoids a division by zero.
void DesktopWindow::pixelScale(float& x, float& y) const {
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    x = w > 0 ? static_cast<float>(dw) / static_cast<float>(w) : 1;
    y = h > 0 ? static_cast<float>(dh) / static_cast<float>(h) : 1;
}

// A failure is only logged and the window stays as it was, so a caller that needs the real state
// must ask isFullscreen() afterwards.
void DesktopWindow::setFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        engine::logWarning("fullscreen cannot be %s: %s", on ? "entered" : "left", SDL_GetError());
}

bool DesktopWindow::isFullscreen() const {
    return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void DesktopWindow::windowSize(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }

void DesktopWindow::setWindowSize(int width, int height) { SDL_SetWindowSize(window_, width, height); }

void DesktopWindow::setIcon(int width, int height, const std::vector<std::uint8_t>& rgba) {
    // Pixels that do not match the size at four bytes each are ignored and the icon stays as it
    // was; the row copies below rely on this match. The cast comes first so that the product is
    // computed in size_t and not in int.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) return;
    // SDL wants the top row first.
    std::vector<std::uint8_t> topDown(rgba.size());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // Output row y comes from input row height - 1 - y: with three rows, row 0 is filled from row
    // 2.
    for (int y = 0; y < height; ++y)
        std::copy_n(rgba.begin() + static_cast<std::ptrdiff_t>(row * (height - 1 - y)), row,
                    topDown.begin() + static_cast<std::ptrdiff_t>(row * y));
    // The surface borrows topDown's memory instead of copying it, so topDown must outlive the
    // surface. SDL_SetWindowIcon makes its own copy, so both can go once it returns.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(topDown.data(), width, height, 32,
                                                              static_cast<int>(row), SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
}
