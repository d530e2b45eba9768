#pragma once
#include <functional>
#include <string>

#include "DesktopHost.h"
#include "engine/core/Geometry.h"

namespace engine {
class Node;
}

// Plays the desktop host's game in this process the way a thumb would: every
// press is a touch that begins in one frame and ends in the next, through the
// host's own input path, on the visible node with a designer member name or
// the menu item with a handler name. Frames are the host's headless frames.
class Player {
public:
    explicit Player(DesktopHost& host) : host_(host) {}

    // One host frame; false once the host has stopped.
    bool frame();
    void frames(int count);
    void seconds(float s) { frames(static_cast<int>(s * 60)); }

    // Class of the running screen ("MainLayer"), as `expect-scene` reads it.
    static std::string screen();
    // Steps until the running screen is `cls`; false after `maxSeconds`.
    bool waitForScreen(const std::string& cls, float maxSeconds);
    // Steps until `done` holds; false after `maxSeconds`.
    bool waitUntil(const std::function<bool()>& done, float maxSeconds);

    // The visible node or menu item named `name`, or null.
    static engine::Node* find(const std::string& name);
    // The visible node of class `cls` ("HelpLayer") on the stage, or null.
    static engine::Node* findOverlay(const std::string& cls);
    // Taps it; false (and nothing pressed) when it is not on the stage.
    bool tap(const std::string& name);
    // Taps the node or menu item named `name` inside `root` only, where the
    // screen below has one of the same name.
    bool tapIn(engine::Node* root, const std::string& name);
    // Holds it for `s` seconds.
    bool hold(const std::string& name, float s);
    // Presses it and keeps it down until release().
    bool press(const std::string& name);
    void release();

    // Frames played so far.
    long framesPlayed() const { return frames_; }

private:
    void tapAt(engine::Vec2 point);

    DesktopHost& host_;
    long frames_ = 0;
    engine::Vec2 pressed_;
};
