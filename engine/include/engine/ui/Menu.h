#pragma once
#include "engine/input/TouchDelegate.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Layer.h"

namespace engine {

class MenuItem;

// Holds menu items and presses them: a swallowing targeted touch delegate
// (priority -128 unless changed) while on the stage. A touch that begins on an
// enabled, visible item claims it; the item shows its selected image while the
// finger stays on it and is activated when the finger lifts on it.
class Menu : public Layer, public TargetedTouchDelegate {
public:
    static Menu* create();
    ~Menu() override;

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // Takes effect at once when registered; otherwise on the next enter.
    void setTouchPriority(int priority);
    int getTouchPriority() const { return touchPriority_; }
    // Removes or restores the menu in touch dispatch without leaving the stage.
    void unregisterTouches();
    void registerTouches();
    bool isRegistered() const;
    MenuItem* getPressedItem() const { return pressed_; }

    // Lays children out in a row or a column centred on the menu's origin.
    void alignItemsHorizontallyWithPadding(float padding);
    void alignItemsVerticallyWithPadding(float padding);

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;

protected:
    Menu();
    MenuItem* itemAt(const Vec2& world) const;
    TargetedTouchDelegate* delegateKey() { return this; }

    bool enabled_ = true;
    int touchPriority_ = TouchDispatcher::kMenuPriority;
    MenuItem* pressed_ = nullptr;
};

} // namespace engine
