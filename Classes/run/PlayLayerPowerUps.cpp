// Power-ups: nitrous, the coin doubler and the wrench.
#include "run/PlayLayer.h"

#include <algorithm>

#include <box2d/box2d.h>

#include "shell/GameState.h"
#include "run/GroundRayCastCallback.h"
#include "run/PlayLayerHud.h"
#include "shell/StoredSettings.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/io/SettingsStore.h"

using engine::Node;
using engine::Vec2;

namespace {

// Burn time of one charge, counted down by burnNitrous: at 60 frames a second it lasts about 120
// calls.
constexpr float kNitrousSeconds = 2.0f;

} // namespace

// ---------------------------------------------------------------------------
// Power-ups

void PlayLayer::updateCheatButtons() {
    auto& store = engine::SettingsStore::shared();
    const struct {
        Node* button;
        Node* label;
        const char* key;
    } goods[] = {{nitrousBtn_, nitrousLabel_, StoredSettings::kNitrous},
                 {doublerBtn_, doublerLabel_, StoredSettings::kDoubler},
                 {wrenchBtn_, wrenchLabel_, StoredSettings::kWrenchs}};
    for (const auto& good : goods) {
        const int count = store.getIntegerForKey(good.key, 0);
        setText(good.label, std::to_string(count));
        const std::uint8_t opacity = count > 0 ? 255 : 50;
        if (good.label) good.label->setOpacity(opacity);
        if (good.button) good.button->setOpacity(opacity);
    }
}

void PlayLayer::clickedNitrous() {
    GameState* state = gameState_;
    auto& store = engine::SettingsStore::shared();
    const int count = store.getIntegerForKey(StoredSettings::kNitrous, 0);
    if (!state || count < 1) return;
    // The time is set, not added: a click with 0.5 s left gives 2 s, not 2.5, and still costs a
    // charge.
    state->nitrousTime = kNitrousSeconds;
    state->nitrousActive = true;
    activeNitrousSmoke_ = nitrousSmoke_;
    // The boost smoke gives way to the nitrous smoke, which burnNitrous starts once it has placed
    // it at the wheel.
    if (boostSmoke_ && isEffectActive(boostSmoke_)) stopEffect(boostSmoke_);
    StoredSettings::addToBalance(StoredSettings::kNitrous, -1);
    store.flush();
    state->usedNitrous = true;
    updateCheatButtons();
    engine::AudioEngine::shared().playEffect("rocket.mp3");
}

void PlayLayer::clickedDoubler() {
    GameState* state = gameState_;
    auto& store = engine::SettingsStore::shared();
    const int count = store.getIntegerForKey(StoredSettings::kDoubler, 0);
    // A multiplier already at 2 turns the click away before anything is paid, so a second doubler
    // is not spent while one is running.
    if (!state || count <= 0 || coinMultiplier_ == 2) return;
    StoredSettings::addToBalance(StoredSettings::kDoubler, -1);
    store.flush();
    coinMultiplier_ = 2;
    // The pulse would overwrite the dim look of a button with none left: the last
    // doubler leaves it dimmed until the checkpoint (the bell still tells it is on).
    if (doublerBtn_ && count - 1 > 0) {
        auto* pulse = engine::RepeatForever::create(
            engine::Sequence::create({engine::FadeTo::create(0.2f, 100), engine::FadeTo::create(0.2f, 255)}));
        // The pulse repeats forever, so the tag is needed to find and stop it later.
        pulse->setTag(kDoublerPulseTag);
        doublerBtn_->runAction(pulse);
    }
    state->usedDoubler = true;
    startLoop(bellSoundId_, "bell-loop.mp3");
    updateCheatButtons();
}

// Restores full health in both the session and the store. The saved value has to change too,
// because applyDamage keeps it in step with each hit.
void PlayLayer::clickedWrench() {
    GameState* state = gameState_;
    auto& store = engine::SettingsStore::shared();
    const int count = store.getIntegerForKey(StoredSettings::kWrenchs, 0);
    if (!state || count <= 0) return;
    state->health = 100.0f;
    store.setFloatForKey(StoredSettings::kHealth, 100.0f);
    StoredSettings::addToBalance(StoredSettings::kWrenchs, -1);
    store.flush();
    state->usedWrench = true;
    engine::AudioEngine::shared().playEffect("wrench.mp3");
    updateCheatButtons();
    updateHealth();
    PlayLayerHud::cancelRepairReminder();
}

void PlayLayer::endNitrous() {
    GameState* state = gameState_;
    if (activeNitrousSmoke_ && isEffectActive(activeNitrousSmoke_)) stopEffect(activeNitrousSmoke_);
    state->nitrousTime = 0;
    state->nitrousActive = false;
    // A pedal still held when the burn ends is, to the player, pressed: the truck
    // drives on its way at once. With none held it rolls freely until the next press.
    if (!pedalTouches_.empty()) {
        pressPedal(pedalTouches_.back().second);
        return;
    }
    driveJoints(0, kBrakeTorque, false);
    state->accelerating = false;
}

float PlayLayer::nitrousLift(float step) {
    // One point up a frame, or as far as keeps every wheel on the ground's surface
    // a step ahead: on a climb the hill rises faster than that, and a wheel set
    // down inside it is held there, beyond the reach of either pedal.
    float lift = 1;
    const float ratio = pointsPerMeter();
    const float half = windowHeight() / 2;
    for (int tag : {kTagFrontWheel, kTagRearWheel})
        for (Node* wheel : spritesWithTag(tag)) {
            const Vec2 at = wheel->getPosition();
            const float x = at.x + step;
            GroundRayCastCallback ground;
            world_->RayCast(&ground, b2Vec2(x / ratio, (at.y + half) / ratio), b2Vec2(x / ratio, (at.y - half) / ratio));
            if (!ground.fixture) continue;
            float radius = heightOf(wheel) / 2;
            if (b2Body* body = bodyOf(wheel))
                for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
                    if (f->GetType() == b2Shape::e_circle) radius = f->GetShape()->m_radius * ratio;
            lift = std::max(lift, ground.point.y * ratio + radius - at.y);
        }
    return lift;
}

void PlayLayer::burnNitrous(float dt) {
    GameState* state = gameState_;
    state->accelerating = true;
    // The truck jumps as one piece: body, both wheels and the load on the bed move
    // by the same step when ground lies ahead of the body, or none of them moves.
    // A part moved on its own (a wheel over a gap left behind) would yank the joints.
    if (truckBody_) {
        const float ratio = pointsPerMeter();
        const float half = windowHeight() / 2;
        const Vec2 p = truckBody_->getPosition();
        const float x = p.x + state->nitrousStep;
        GroundRayCastCallback callback;
        world_->RayCast(&callback, b2Vec2(x / ratio, (p.y + half) / ratio), b2Vec2(x / ratio, (p.y - half) / ratio));
        if (callback.fixture) {
            std::vector<Node*> parts{truckBody_};
            for (int tag : {kTagFrontWheel, kTagRearWheel, kTagCargo})
                for (Node* sprite : spritesWithTag(tag)) parts.push_back(sprite);
            const float lift = nitrousLift(state->nitrousStep);
            for (Node* sprite : parts)
                setSpritePosition(sprite, sprite->getPosition() + Vec2(state->nitrousStep, lift));
        }
    }
    const double h = healthFactor(state->health);
    driveJoints(static_cast<float>(-state->motorSpeed * h), static_cast<float>(state->maxMotorTorque * h), true);
    if (activeNitrousSmoke_ && rearWheel_ && truckBody_) {
        activeNitrousSmoke_->setPosition(rearWheel_->getPositionX() - widthOf(rearWheel_), rearWheel_->getPositionY());
        activeNitrousSmoke_->setRotation(truckBody_->getRotation());
        if (!isEffectActive(activeNitrousSmoke_)) restartEffect(activeNitrousSmoke_);
    }
    state->nitrousTime -= dt;
}
