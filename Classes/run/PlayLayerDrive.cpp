// The drive: touches and tilt, the per-frame step and the camera.
#include "run/PlayLayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include <box2d/box2d.h>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/input/Touch.h"
#include "run/BodySprite.h"
#include "run/InfiniteParallaxLayer.h"
#include "run/Terrain.h"
#include "shell/GameState.h"

using engine::Node;
using engine::Vec2;

namespace {

constexpr float kTiltThreshold = 0.2f;
constexpr float kTiltInterval = 0.07f;
constexpr float kIdleTorquePerMass = 2.0f;

bool containsPoint(Node* node, const Vec2& worldPoint) {
    if (!node || !node->isVisibleInTree()) return false;
    Vec2 local = node->getParent() ? node->getParent()->convertToNodeSpace(worldPoint) : worldPoint;
    return node->getBoundingBox().containsPoint(local);
}

} // namespace

// ---------------------------------------------------------------------------
// Input

void PlayLayer::onTouchesBegan(const std::vector<engine::Touch*>& touches) {
    if (touches.empty() || !gameState_ || gameState_->gameOver) return;
    const engine::Touch* touch = touches.front();
    const Vec2 p = touch->getLocation();
    if (containsPoint(doublerBtn_, p)) clickedDoubler();
    if (containsPoint(nitrousBtn_, p)) clickedNitrous();
    if (containsPoint(wrenchBtn_, p)) clickedWrench();
    const bool reverse = containsPoint(decelBtn_, p);
    if (!reverse && !containsPoint(accelBtn_, p)) return;
    const int d = reverse ? -1 : 1;
    forgetPedalTouch(touch->getId());
    pedalTouches_.emplace_back(touch->getId(), d);
    pressPedal(d);
}

void PlayLayer::onTouchesEnded(const std::vector<engine::Touch*>& touches) {
    // Only the finger that pressed a pedal lets it go: a second finger tapping a
    // power-up or the pause button leaves the held pedal driving.
    bool released = false;
    for (const engine::Touch* touch : touches) released = forgetPedalTouch(touch->getId()) || released;
    if (!released || !gameState_ || gameState_->gameOver || gameState_->nitrousActive) return;
    if (!pedalTouches_.empty()) {
        // The other pedal is still held: the truck drives its way again.
        pressPedal(pedalTouches_.back().second);
        return;
    }
    stopEffect(truckSmoke_);
    gameState_->accelerating = false;
    driveJoints(0, kBrakeTorque, true);
    startLoop(idleSoundId_, "idle.mp3");
    stopLoop(revSoundId_);
}

void PlayLayer::pressPedal(int d) {
    if (d == 1) started_ = true;
    const double h = healthFactor(gameState_->health);
    driveJoints(static_cast<float>(-gameState_->motorSpeed * d * h), static_cast<float>(gameState_->maxMotorTorque * h),
                true);
    gameState_->accelerating = true;
    gameState_->direction = d;
    if (d == 1) restartEffect(truckSmoke_);
    startLoop(revSoundId_, "rev.mp3");
    stopLoop(idleSoundId_);
}

bool PlayLayer::forgetPedalTouch(int touchId) {
    const auto held = std::find_if(pedalTouches_.begin(), pedalTouches_.end(),
                                   [touchId](const auto& pedal) { return pedal.first == touchId; });
    if (held == pedalTouches_.end()) return false;
    pedalTouches_.erase(held);
    return true;
}

void PlayLayer::didAccelerate(const engine::Acceleration& acceleration) {
    if (!gameState_) return;
    const float x = static_cast<float>(acceleration.x);
    if (std::abs(x) > kTiltThreshold && !pendingTilt_ && gameState_->elapsed - lastTiltTime_ > kTiltInterval)
        pendingTilt_ = x;
}

// ---------------------------------------------------------------------------
// The frame

void PlayLayer::update(float dt) {
    GameState* state = gameState_;
    if (!state || !world_) return;
    // 1.
    if (!state->gameOver && started_) state->elapsed += dt;
    // 2.
    if (truckSmoke_ && rearWheel_ && truckBody_) {
        truckSmoke_->setPosition(rearWheel_->getPositionX() - widthOf(rearWheel_), rearWheel_->getPositionY());
        truckSmoke_->setRotation(truckBody_->getRotation());
    }
    // 3.
    for (Node* wheel : {frontWheel_, rearWheel_}) {
        if (!wheel) continue;
        const Vec2 anchor = wheel->getAnchorPointInPoints();
        if (anchor.x < 1.1f || anchor.y < 1.1f) wheel->setAnchorPoint(Vec2(0.5f, 0.5f));
    }
    // 4.
    const float lastX = truckBody_ ? truckBody_->getPositionX() : 0;
    // Timed with the steady clock: Box2D's own profile counts whole microseconds.
    const auto stepStart = std::chrono::steady_clock::now();
    world_->Step(kPhysicsStep, 8, 1);
    lastStepMicroseconds_ = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - stepStart).count();
    // A body that rested on ground laid anew last frame and began no contact with
    // the new ground in this step has left it.
    for (const Node* body : onRelaidGround_)
        if (groundContacts_[body] == 0) airborne_.insert(body);
    onRelaidGround_.clear();
    // 5.
    const float ratio = pointsPerMeter();
    for (b2Body* body = world_->GetBodyList(); body; body = body->GetNext()) {
        Node* sprite = BodySprite::of(body);
        if (!sprite || sprite->getTag() == kTagGround) continue;
        const b2Vec2 p = body->GetPosition();
        sprite->setPosition(p.x * ratio, p.y * ratio);
        sprite->setRotation(-body->GetAngle() * 57.29578f);
    }
    // 6.
    const float truckX = truckBody_ ? truckBody_->getPositionX() : 0;
    const float dx = truckX - lastX;
    // 7.
    if (state->gameOver) return;
    // 8.
    if (started_ && ghostTruck_ && recordFlag_ && recordFlag_->getPositionX() > ghostTruck_->getPositionX() &&
        ghostTime_ > 0) {
        const float step = ghostDistance_ / ghostTime_ * dt * ratio / kMetersToMiles / kRoadScale;
        ghostTruck_->setPositionX(ghostTruck_->getPositionX() + step);
        if (ghostSmoke_) ghostSmoke_->setPositionX(ghostSmoke_->getPositionX() + step);
    }
    // 9-12.
    moveCamera(dx, dt);
    (void)frontOnGround_;
    // 13.
    for (Node* cargo : lostCargo_) {
        setMask(cargo, 0);
        setDepth(cargo, 10);
        cargo->setTag(kTagOutOfPlay);
        cargo->stopAllActions();
        cargo->runAction(engine::Sequence::create(
            {engine::FadeTo::create(1.0f, 0), engine::CallFuncN::create([this](Node* node) { resetCargo(node); })}));
    }
    lostCargo_.clear();
    // 14.
    const float behind = truckX - windowWidth() / 2;
    // Straight over the sprites: resetting a piece neither adds nor drops one.
    for (Node* cargo : sprites_)
        if (cargo->getTag() == kTagNewCargo && cargo->getPositionX() > kParkedCargo && cargo->getPositionX() < behind &&
            std::find(cargoPool_.begin(), cargoPool_.end(), cargo) == cargoPool_.end())
            resetCargo(cargo);
    // 15.
    // Behind the start nothing has been driven yet: the run's distance (shown, handed to
    // the results screen and kept as the best record) never goes below zero.
    const float miles = std::max(0.0f, milesFor(truckX - state->startX, ratio));
    // The label shows tenths: it is formatted again only once the distance may
    // round to another figure, not in every frame.
    if (std::fabs(miles - shownMiles_) >= 0.045f) {
        const std::string text = formatDistance(miles);
        setText(distanceLabel_, text);
        shownMiles_ = std::strtof(text.c_str(), nullptr);
    }
    state->runCoins = runCoinCounter_;
    state->distance = miles;
    // 16.
    while (!pendingCargo_.empty()) {
        Node* cargo = pendingCargo_.back();
        pendingCargo_.pop_back();
        addCargoToTruck(cargo);
    }
    // 17.
    if (pendingTilt_) {
        const float c = std::clamp(*pendingTilt_, -0.5f, 0.5f);
        if (b2Body* body = bodyOf(truckBody_)) body->ApplyTorque(-(truckMass() * 100.0f * c), true);
        lastTiltTime_ = state->elapsed;
        pendingTilt_.reset();
    }
    // 18.
    if (crashedFence_) {
        if (checkpointExplosion_) {
            checkpointExplosion_->setPosition(crashedFence_->getPosition());
            restartEffect(checkpointExplosion_);
        }
        crashedFence_->setVisible(false);
        if (std::find(fencePool_.begin(), fencePool_.end(), crashedFence_) == fencePool_.end())
            fencePool_.push_back(crashedFence_);
        crashedFence_ = nullptr;
    }
    // 19.
    if (state->health <= 0) {
        if (b2Body* body = bodyOf(truckBody_)) body->SetLinearVelocity(b2Vec2(0, 0));
        state->gameOver = true;
        driveJoints(0, kBrakeTorque, true);
    }
    // 20.
    if (state->gameOver) showGameOver();
    watchForStall();
    // 21.
    updateCopPosition(dx);
}

void PlayLayer::moveCamera(float dx, float dt) {
    GameState* state = gameState_;
    const float truckX = truckBody_ ? truckBody_->getPositionX() : 0;
    // 9.
    float cameraX = truckX - windowWidth() / 1.5f;
    // 10.
    frontOnGround_ = wheelTouchesGround(frontWheel_);
    rearOnGround_ = wheelTouchesGround(rearWheel_);
    // 11.
    const float m = windowWidth() * kCameraRatio * 0.1f;
    if (state->nitrousTime <= 0 && state->nitrousActive) {
        endNitrous();
    } else if (state->nitrousTime > 0) {
        burnNitrous(dt);
    } else {
        if (state->accelerating) {
            if (state->direction == 1 && state->cameraLead < m) state->cameraLead += m / 10;
            if (state->direction == -1 && state->cameraLead > -m) state->cameraLead -= m / 10;
        } else {
            // Tips the nose down while coasting. The push is sized for the
            // standard gravity; under a weaker pull the same push stands the
            // truck on its bumper at the start line, so it shrinks with gravity.
            if (b2Body* body = bodyOf(truckBody_))
                body->ApplyTorque(-kIdleTorquePerMass * truckMass() * gravityScale(), true);
            if (state->direction == 1 && state->cameraLead > 0)
                state->cameraLead = std::max(0.0f, state->cameraLead - m / 10);
            if (state->direction == -1 && state->cameraLead < 0)
                state->cameraLead = std::min(0.0f, state->cameraLead + m / 10);
        }
    }
    cameraX -= state->cameraLead;
    // 12. The play layer's camera looks at cameraX: the layer moves the other way.
    cameraX_ = cameraX;
    if (playLayer_) playLayer_->setPositionX(-cameraX);
    if (terrain_) {
        const int rebuilds = terrain_->getRebuildCount();
        terrain_->setOffSetX(cameraX);
        // Ground laid anew takes its contacts with it, unreported; whatever rests on
        // it begins touching the new ground in the next step.
        if (terrain_->getRebuildCount() != rebuilds) {
            for (const auto& [body, contacts] : groundContacts_)
                if (contacts > 0) onRelaidGround_.insert(body);
            groundContacts_.clear();
        }
    }
    if (background_) background_->updateWithVelocity(Vec2(-dx, 0), dt);
}
