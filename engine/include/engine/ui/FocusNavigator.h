#pragma once
#include <vector>

#include "engine/core/Geometry.h"

namespace engine {

class FocusScope;
class MenuItem;
class Node;

// The keyboard's and gamepad's focus over the buttons of the running scene. The
// buttons it moves between are the enabled, visible items of the menus that
// take touches now, and of those only the menus a touch tries first: an
// overlay raises its menus above the screen below, so the focus stays on the
// overlay while it is up. Focus starts on the item its screen names (a
// FocusScope among the item's ancestors) and moves to the nearest item in the
// direction asked. An item inside a scroll view is scrolled into sight when
// the focus comes to it. The focused item is drawn outlined while the focus is
// shown; the mouse hides it until a key is pressed again.
class FocusNavigator {
public:
    enum class Direction { Up, Down, Left, Right };

    ~FocusNavigator();

    // The buttons focus may go to now in `root`, the menu a touch tries first first.
    static std::vector<MenuItem*> candidates(Node* root);
    // Of `from` and the candidates `items`, the one nearest in `direction`, or null.
    static MenuItem* nearest(const MenuItem* from, const std::vector<MenuItem*>& items, Direction direction);
    // The item a screen's focus starts on: the one its scope names (by handler
    // or member name), else the top-left one of the scope of the first candidate.
    static MenuItem* firstFocus(const std::vector<MenuItem*>& items);
    // The nearest FocusScope among `node` and its ancestors, or null.
    static FocusScope* scopeOf(const Node* node);

    // Once a frame: a focus that is gone (its screen left, it was hidden or
    // disabled, an overlay came over it) goes to the first focus of what is up
    // now. A button an overlay covered gets the focus back when the overlay
    // goes: closing Help puts the focus on the Help button again.
    void refresh(Node* root);
    // Moves the focus (refreshing first). A hidden focus is only shown, not moved,
    // so the player sees where it is before it goes anywhere. False when nothing moved.
    bool move(Node* root, Direction direction);
    MenuItem* focused() const { return focused_; }

    void setShown(bool shown);
    bool isShown() const { return shown_; }
    // Drops the focus (the scene is going away).
    void clear();

private:
    void focus(MenuItem* item);

    void forgetCovered();

    MenuItem* focused_ = nullptr;  // retained
    std::vector<MenuItem*> covered_;  // retained: focused items an overlay came over, oldest first
    bool shown_ = true;
};

} // namespace engine
