#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"

namespace engine {
class MenuItem;
class Node;
}

// What the named keys do on screens that do not take them themselves, done the
// way a player would do it: a finger on the button the key stands for, put down
// when the key goes down and lifted when it comes up.
//  - "forward" / "reverse" hold the driving screen's pedals;
//  - "back" presses the screen's way back: an overlay's close or resume button,
//    a back button, or the pause button of the driving screen;
//  - "select" presses the focused menu item: the one under the mouse pointer,
//    otherwise the screen's way on (play, resume, close). Never a button the
//    pointer is not on for anything else: the first item of many screens buys
//    or unlocks something, and a key must not spend the player's money.
// Each key has a touch id of its own, so the mouse and several keys can be down
// together, as fingers can.
class KeyBindings {
public:
    static constexpr int kForwardTouchId = 1;
    static constexpr int kReverseTouchId = 2;
    static constexpr int kBackTouchId = 3;
    static constexpr int kSelectTouchId = 4;
    // Designer member names of the driving screen's pedals.
    static constexpr const char* kForwardPedal = "accelBtn";
    static constexpr const char* kReversePedal = "decelBtn";
    // Handler names "back" presses, the first found in this order.
    static const std::vector<std::string>& backHandlers();
    // Handler names "select" presses when the pointer is on no item, likewise.
    static const std::vector<std::string>& selectHandlers();

    // True when the key put a finger down.
    bool press(const std::string& name);
    void release(const std::string& name);
    // Lifts every finger without activating anything, as when the window loses focus.
    void cancelAll();
    bool isHolding(const std::string& name) const { return held_.count(name) != 0; }

    // Where the mouse pointer is, in design points (none once it left the window).
    void setPointer(std::optional<engine::Vec2> point) { pointer_ = point; }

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
};
