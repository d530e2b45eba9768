#pragma once
#include <string>

// The window's size and fullscreen state between launches, in its own small
// file ("window.json") beside the settings file, so the game's settings stay
// the game's.
struct WindowState {
    static constexpr const char* kFileName = "window.json";

    int width = 960, height = 640;
    bool fullscreen = false;

    // The state in `dir`, or `fallback` when there is none or it is damaged.
    static WindowState load(const std::string& dir, const WindowState& fallback);
    // Writes through a temporary file and a rename; false with a log line when it cannot.
    bool save(const std::string& dir) const;
};
