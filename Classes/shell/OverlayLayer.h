#pragma once
#include "engine/input/TouchDelegate.h"
#include "engine/scene/LayerColor.h"

// The modal backdrop of every overlay: while on the stage it takes every touch
// at priority -129, so nothing under the overlay (menus at -128, the screen)
// hears a touch. The overlay's own menus and scroll views are raised to -130
// once its entering timeline completes (ScreenLayer::addTouches).
class OverlayLayer : public engine::LayerColor, public engine::TargetedTouchDelegate {
public:
    static constexpr int kOverlayPriority = -129;

    static OverlayLayer* create();
    ~OverlayLayer() override;

    int getTouchPriority() const { return touchPriority; }

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(engine::Touch* touch) override;

protected:
    OverlayLayer();
    int touchPriority;
};
