/*
 * Claims each touch offered to it while on the stage: it registers with the shared touch
 * dispatcher on entering and is removed on leaving.
 */
#include "shell/OverlayLayer.h"

#include "engine/scene/Director.h"

namespace {
engine::TouchDispatcher& dispatcher() { return engine::Director::shared().getTouchDispatcher(); }
} // namespace

OverlayLayer* OverlayLayer::create() {
    auto* layer = new OverlayLayer();
    layer->autorelease();
    return layer;
}

OverlayLayer::OverlayLayer() : touchPriority(kOverlayPriority) {}

// Removed here as well, so the dispatcher is not left with a dead delegate if onExit never ran.
OverlayLayer::~OverlayLayer() { dispatcher().removeDelegate(static_cast<engine::TargetedTouchDelegate*>(this)); }

void OverlayLayer::onEnter() {
    engine::LayerColor::onEnter();
    dispatcher().addTargetedDelegate(this, touchPriority, true);
}

void OverlayLayer::onExit() {
    dispatcher().removeDelegate(static_cast<engine::TargetedTouchDelegate*>(this));
    engine::LayerColor::onExit();
}

bool OverlayLayer::onTouchBegan(engine::Touch*) { return true; }
