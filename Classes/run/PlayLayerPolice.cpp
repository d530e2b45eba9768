// The police car, damage to the truck and the end of a run.
#include "run/PlayLayer.h"

#include <algorithm>
#include <cmath>

#include <box2d/box2d.h>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/analytics/Analytics.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/io/SettingsStore.h"
#include "engine/ui/Texture2D.h"
#include "levelkit/LevelSprite.h"
#include "run/GroundRayCastCallback.h"
#include "run/PlayLayerHud.h"
#include "shell/GameState.h"
#include "shell/StoredSettings.h"

using engine::Node;
using engine::Vec2;

namespace {

constexpr float kDamage = 0.5f;

} // namespace

// ---------------------------------------------------------------------------
// Police, damage and the end of a run

void PlayLayer::updateCopPosition(float dx) {
    GameState* state = gameState_;
    if (!state) return;
    auto& audio = engine::AudioEngine::shared();
    // A run that has ended is silent and still: this frame's showGameOver has
    // already stopped every sound, and the siren must not start again over the crash.
    if (state->gameOver) {
        stopLoop(sirenSoundId_);
        return;
    }
    if (!started_ && sirenSoundId_ != 0) {
        stopLoop(sirenSoundId_);
        return;
    }
    if (!chaseOn_) {
        if (dx > 0) state->copX += dx;
        stopLoop(sirenSoundId_);
        return;
    }
    const float truckX = truckBody_ ? truckBody_->getPositionX() : 0;
    const float truckY = truckBody_ ? truckBody_->getPositionY() : 0;
    if (state->copX > truckX) state->copX = truckX;
    if (!started_) return;
    // The light's three looks: near, just out of view, far (dark, scale kept).
    auto sirenLook = [&](float scale, bool on) {
        if (!sirenLight_) return;
        if (on) sirenLight_->setScale(scale);
        sirenLight_->setOpacity(on ? 255 : 0);
        if (auto* light = levelkit::LevelSprite::fromNode(sirenLight_)) {
            if (on)
                light->playAnimation();
            else
                light->pauseAnimation();
        }
    };
    if (state->copX > truckX - windowWidth() / 2) {
        sirenLook(1.0f, true);
        if (sirenSoundId_ == 0) sirenSoundId_ = audio.playEffect("siren.mp3", true);
        const float x = state->copX + state->copSpeed;
        const float ratio = pointsPerMeter();
        GroundRayCastCallback callback;
        world_->RayCast(&callback, b2Vec2(x / ratio, (truckY + windowHeight()) / ratio),
                        b2Vec2(x / ratio, (truckY - windowHeight()) / ratio));
        if (copSprite_) {
            if (callback.fixture) {
                const float a = copAngleForNormal(callback.normal.x, callback.normal.y);
                copSprite_->setRotation(-a);
                if (b2Body* body = bodyOf(copSprite_))
                    body->SetTransform(body->GetPosition(), a * 3.14159265f / 180.0f);
                setSpritePosition(copSprite_, Vec2(callback.point.x * ratio,
                                                   callback.point.y * ratio + callback.normal.y * heightOf(copSprite_) / 2));
            } else {
                setSpritePosition(copSprite_, Vec2(x, truckY));
            }
            state->copX = copSprite_->getPositionX();
        } else {
            state->copX = x;
        }
    } else if (state->copX > truckX - windowWidth()) {
        state->copX += state->copSpeed;
        sirenLook(0.75f, true);
        if (sirenSoundId_ == 0) sirenSoundId_ = audio.playEffect("siren.mp3", true);
    } else {
        state->copX += state->copSpeed;
        sirenLook(0, false);
        stopLoop(sirenSoundId_);
    }
}

void PlayLayer::watchForStall() {
    GameState* state = gameState_;
    if (!state || state->gameOver || chaseOn_ || !started_ || !truckBody_) return;
    const float now = state->elapsed;
    const float x = truckBody_->getPositionX();
    if (!stallWatched_) {
        stallWatched_ = true;
        bestX_ = x;
        progressTime_ = uprightTime_ = now;
    } else if (x > bestX_ + kProgressPoints) {
        bestX_ = x;
        progressTime_ = now;
    }
    if (std::abs(std::remainder(truckBody_->getRotation(), 360.0f)) <= kRoofDegrees) uprightTime_ = now;
    const bool onRoof = now - uprightTime_ >= kRoofSeconds;
    if (!onRoof && now - progressTime_ < kStallSeconds) return;
    engine::logInfo("the truck %s before the first checkpoint: the police gives chase",
                    onRoof ? "lies on its roof" : "gets no further");
    // As at a checkpoint: the chase is on and a car far behind is pulled up (not sped up).
    chaseOn_ = true;
    state->copX = std::max(state->copX, x - 3 * state->copUnit);
}

void PlayLayer::applyDamage() {
    GameState* state = gameState_;
    state->health = std::max(0.0f, state->health - kDamage);
    auto& store = engine::SettingsStore::shared();
    store.setFloatForKey(StoredSettings::kHealth, state->health);
    store.flush();
    updateHealth();
    highlightDamage();
}

void PlayLayer::updateHealth() {
    if (!gameState_) return;
    setText(healthLabel_, formatHealth(gameState_->health));
    setHealthBar(gameState_->health);
}

void PlayLayer::highlightDamage() {
    if (!healthLabel_) return;
    healthLabel_->runAction(
        engine::Sequence::create({engine::ScaleTo::create(0.1f, 1.4f), engine::ScaleTo::create(0.1f, 1.0f)}));
}

void PlayLayer::stopSounds() {
    engine::AudioEngine::shared().stopAllEffects();
    idleSoundId_ = revSoundId_ = sirenSoundId_ = 0;
}

void PlayLayer::showGameOver() {
    GameState* state = gameState_;
    if (!state) return;
    stopSounds();
    unscheduleFrames();
    state->gameOver = true;
    if (state->resultsShown) return;
    engine::Analytics::shared().logEvent("Play");
    // The run's one figure: a fence crossed in the physics step that ended the run
    // has paid into the counter after the frame last copied it to the session, and
    // the results screen shows and turns into experience what is banked here.
    state->runCoins = runCoinCounter_;
    auto& store = engine::SettingsStore::shared();
    StoredSettings::addToBalance(StoredSettings::kCoins, runCoinCounter_);
    store.flush();
    ++coinsBanked_;
    state->resultsShown = true;
    Node* holder = truckBody_ ? truckBody_ : this;
    holder->runAction(engine::Sequence::create(
        {engine::DelayTime::create(1.0f), engine::CallFunc::create([this] { showGameOverScreen(); })}));
}

void PlayLayer::showGameOverScreen() {
    GameState* state = gameState_;
    if (!state) return;
    const engine::Rect rect(0, 0, 300, 200);
    if (snapshot_) snapshot_->release();
    snapshot_ = PlayLayerHud::snapshotScene(300, 200);
    gameState_ = nullptr;  // the next screen owns the session from here
    openResults(state, snapshot_, rect);
}
