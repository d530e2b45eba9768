// Power-ups: nitrous, the coin doubler and the wrench.
#include "run/PlayLayer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <sstream>

#include <box2d/box2d.h>

#include "run/BodySprite.h"
#include "shell/GameState.h"
#include "run/GroundRayCastCallback.h"
#include "run/InfiniteParallaxLayer.h"
#include "run/NewCargoRayCastCallback.h"
#include "run/PauseLayer.h"
#include "run/PlayLayerHud.h"
#include "run/PrePlayBuyLayer.h"
#include "run/RunScreens.h"
#include "shell/StoredSettings.h"
#include "run/Terrain.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/analytics/Analytics.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Touch.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/ui/Texture2D.h"
#include "engine/scene/Director.h"
#include "levelkit/LevelLoader.h"
#include "levelkit/LevelSprite.h"

using engine::Node;
using engine::Vec2;

namespace {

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
    state->nitrousTime = kNitrousSeconds;
    state->nitrousActive = true;
    activeNitrousSmoke_ = nitrousSmoke_;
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
    if (!state || count <= 0 || coinMultiplier_ == 2) return;
    StoredSettings::addToBalance(StoredSettings::kDoubler, -1);
    store.flush();
    coinMultiplier_ = 2;
    if (doublerBtn_) {
        auto* pulse = engine::RepeatForever::create(
            engine::Sequence::create({engine::FadeTo::create(0.2f, 100), engine::FadeTo::create(0.2f, 255)}));
        pulse->setTag(kDoublerPulseTag);
        doublerBtn_->runAction(pulse);
    }
    state->usedDoubler = true;
    startLoop(bellSoundId_, "bell-loop.mp3");
    updateCheatButtons();
}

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
    driveJoints(0, kBrakeTorque, false);
    state->nitrousTime = 0;
    state->nitrousActive = false;
    state->accelerating = false;
}

void PlayLayer::burnNitrous(float dt) {
    GameState* state = gameState_;
    state->accelerating = true;
    std::vector<Node*> parts;
    if (truckBody_) parts.push_back(truckBody_);
    for (int tag : {kTagFrontWheel, kTagRearWheel, kTagCargo})
        for (Node* sprite : spritesWithTag(tag)) parts.push_back(sprite);
    const float ratio = pointsPerMeter();
    const float half = windowHeight() / 2;
    for (Node* sprite : parts) {
        const Vec2 p = sprite->getPosition();
        const float x = p.x + state->nitrousStep;
        GroundRayCastCallback callback;
        world_->RayCast(&callback, b2Vec2(x / ratio, (p.y + half) / ratio), b2Vec2(x / ratio, (p.y - half) / ratio));
        if (callback.fixture) setSpritePosition(sprite, Vec2(x, p.y + 1));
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
