/*
 * Lifts and presses the accelerator by sending touches to its button, the way a finger would, so
 * the game's own input path is used. beforeFrame reads the truck's state from the running layer
 * and acts only when lifted_ has to change.
 */
#include "CarefulDriver.h"

#include <box2d/box2d.h>

#include "run/PlayLayer.h"
#include "shell/GameState.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {
// The headless driver's forward thumb.
constexpr int kForwardTouch = 1;

// Aims at the button's centre in world space. The touch number is the headless driver's own, so
// ending it releases the pedal that driver holds.
void touchForward(PlayLayer* layer, bool down) {
    engine::Node* button = layer->getMember("accelBtn");
    if (!button) return;
    const engine::Size size = button->getContentSize();
    const engine::Vec2 at = button->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    auto& touches = engine::Director::shared().getTouchDispatcher();
    if (down)
        touches.touchBegan(kForwardTouch, at);
    else
        touches.touchEnded(kForwardTouch, at);
}
} // namespace

void CarefulDriver::beforeFrame() {
    PlayLayer* layer = PlayLayer::running();
    // Until the headless driver has pressed forward there is no pedal to lift.
    if (!layer || !layer->isStarted() || !layer->getGameState() || layer->getGameState()->gameOver) return;
    b2Body* body = layer->bodyOf(layer->getTruckBody());
    if (!body) return;
    const bool grounded = layer->isFrontOnGround() || layer->isRearOnGround();
    // lifted_ allows one lift for each fall. Falling is negative y, so -4.5 lifts and -4.0 does
    // not.
    if (!lifted_ && !grounded && body->GetLinearVelocity().y < -kHardFallSpeed) {
        touchForward(layer, false);
        lifted_ = true;
        ++lifts_;
    } else if (lifted_ && grounded) {
        touchForward(layer, true);
        lifted_ = false;
    }
}
