#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/ui/FocusNavigator.h"

namespace engine {
class MenuItem;
class Node;
}

// What the named keys do on screens that do not take them themselves, done the
// way a player would do it: a finger on the button the key stands for, put down
// when the key goes down and lifted when it comes up.
//  - "forward" / "reverse" hold the driving screen's pedals;
//  - "back" presses the screen's way back: an overlay's close or resume button,
//    a back button, the pause button of the driving screen, or the results
//    screen's Quit (screens that answer "back" themselves take it first);
//  - "select" presses the focused menu item: the keyboard's focus while it is
//    shown, else the item under the mouse pointer, else the screen's way on
//    (play, resume, close). Focus starts on the way on, never on a button that
//    buys or unlocks something: a key must not spend the player's money unasked;
//  - "up", "down", "left", "right" move the focus;
//  - "pause" pauses a run or resumes it;
//  - "nitrous", "doubler", "wrench" fire the driving screen's power-ups.
// Each key has a touch id of its own, so the mouse and several keys can be down
// together, as fingers can.
class KeyBindings {
public:
    static constexpr int kForwardTouchId = 1;
    static constexpr int kReverseTouchId = 2;
    static constexpr int kBackTouchId = 3;
    static constexpr int kSelectTouchId = 4;
    static constexpr int kPauseTouchId = 5;
    static constexpr int kNitrousTouchId = 6;
    static constexpr int kDoublerTouchId = 7;
    static constexpr int kWrenchTouchId = 8;
    static constexpr const char* kNitrous = "nitrous";
    static constexpr const char* kDoubler = "doubler";
    static constexpr const char* kWrench = "wrench";
    // Designer member names of the driving screen's pedals.
    static constexpr const char* kForwardPedal = "accelBtn";
    static constexpr const char* kReversePedal = "decelBtn";
    static constexpr const char* kNitrousButton = "nitrousBtn";
    static constexpr const char* kDoublerButton = "doublerBtn";
    static constexpr const char* kWrenchButton = "wrenchBtn";
    // Handler names "back" presses, the first found in this order.
    static const std::vector<std::string>& backHandlers();
    // Handler names "select" presses when the pointer is on no item, likewise.
    static const std::vector<std::string>& selectHandlers();
    // Handler names "pause" presses, likewise.
    static const std::vector<std::string>& pauseHandlers();

    // True when the key put a finger down.
    bool press(const std::string& name);
    void release(const std::string& name);
    // Lifts every finger without activating anything, as when the window loses focus.
    void cancelAll();
    bool isHolding(const std::string& name) const { return held_.count(name) != 0; }

    // Where the mouse pointer is, in design points (none once it left the window).
    void setPointer(std::optional<engine::Vec2> point) { pointer_ = point; }

    // The focus over the running scene's buttons.
    engine::FocusNavigator& focus() { return focus_; }
    const engine::FocusNavigator& focus() const { return focus_; }
    void refreshFocus();
    bool moveFocus(engine::FocusNavigator::Direction direction);
    // True while the driving screen has the controls: its pedal is on the stage
    // and no overlay's buttons are over it.
    static bool isDriving();
    // Pauses a run that is being driven (a controller was pulled out); false otherwise.
    bool pauseRun();

    // Menu items that take touches now: visible and enabled, in menus that take
    // touches, the menu a touch tries first (overlays) first. A cover that
    // swallows touches is not looked at: the key's finger lands where a player's
    // would, and the cover takes it then, as it would the player's.
    static std::vector<engine::MenuItem*> reachableItems();
    engine::MenuItem* focusedItem() const;
    static engine::MenuItem* backItem();

private:
    struct Finger {
        int id;
        engine::Vec2 point;
    };
    std::map<std::string, Finger> held_;
    std::optional<engine::Vec2> pointer_;
    engine::FocusNavigator focus_;
};
