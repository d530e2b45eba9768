// Cargo on the bed, the checkpoint fences and the contacts between bodies.
#include "run/PlayLayer.h"

#include <algorithm>

#include <box2d/box2d.h>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/audio/AudioEngine.h"
#include "run/NewCargoRayCastCallback.h"
#include "shell/GameState.h"
#include "shell/NumberFormat.h"

using engine::Node;
using engine::Vec2;

namespace {

constexpr float kDamageInterval = 0.5f;
constexpr float kCopSpeedUp = 1.1f;
constexpr uint16 kCargoCategory = 0x0004, kCargoMask = 0x0017;

} // namespace

// ---------------------------------------------------------------------------
// Cargo and fences

void PlayLayer::addNewCargo(const Vec2& point) {
    if (cargoPool_.empty()) return;
    Node* cargo = cargoPool_.back();
    cargoPool_.pop_back();
    setFilter(cargo, kCargoCategory, kCargoMask);
    setDepth(cargo, 1);
    cargo->setVisible(true);
    makeStatic(cargo, true);
    makeSensor(cargo, true);
    cargo->setOpacity(255);
    cargo->setTag(kTagNewCargo);
    cargo->setRotation(0);
    if (b2Body* body = bodyOf(cargo)) body->SetTransform(body->GetPosition(), 0);
    setSpritePosition(cargo, Vec2(point.x, point.y + heightOf(cargo)));
}

void PlayLayer::addCargoToTruck(Node* sprite) {
    if (!sprite) return;
    setSpritePosition(sprite, cargoDropPoint(heightOf(sprite)));
    setFilter(sprite, kCargoCategory, kCargoMask);
    sprite->setTag(kTagCargo);
    setDepth(sprite, truckBody_ ? truckBody_->getLocalZOrder() - 1 : 4);
    makeStatic(sprite, false);
    makeSensor(sprite, false);
}

Vec2 PlayLayer::cargoDropPoint(float height) {
    if (!rearWheel_) return Vec2(0, 0);
    const float ratio = pointsPerMeter();
    const Vec2 rear = rearWheel_->getPosition();
    NewCargoRayCastCallback callback;
    const b2Vec2 from(rear.x / ratio, (rear.y + windowHeight() / 2) / ratio);
    const b2Vec2 to(rear.x / ratio, (rear.y - height) / ratio);
    if (world_ && (from - to).LengthSquared() > 0) world_->RayCast(&callback, from, to);
    if (callback.fixture) return Vec2(callback.point.x * ratio, callback.point.y * ratio + height / 2 + 2);
    const float offset = gameState_ ? gameState_->cargoDropOffsetX : 0;
    return Vec2(rear.x + offset, rear.y + 1.25f * height);
}

void PlayLayer::resetCargo(Node* node) {
    if (!node) return;
    node->setVisible(false);
    setSpritePosition(node, Vec2(kParkedCargo, kParkedCargo));
    makeStatic(node, true);
    makeSensor(node, true);
    node->setTag(kTagNewCargo);
    if (std::find(cargoPool_.begin(), cargoPool_.end(), node) == cargoPool_.end()) cargoPool_.push_back(node);
}

void PlayLayer::addCheckpoint(const Vec2& point) {
    if (fencePool_.empty()) return;
    Node* fence = fencePool_.back();
    fencePool_.pop_back();
    fence->setVisible(true);
    fence->setTag(kTagFence);
    setSpritePosition(fence, Vec2(point.x, point.y + heightOf(fence) / 2 - 20));
}

bool PlayLayer::isParked(const std::vector<Node*>& pool, const Node* sprite) {
    return std::find(pool.begin(), pool.end(), sprite) != pool.end();
}

void PlayLayer::playClang() { engine::AudioEngine::shared().playEffect("metal-clang.mp3"); }

// ---------------------------------------------------------------------------
// Collisions

void PlayLayer::beginCollisionBetweenTruckAndGround(Node* truck, Node*, bool begin) {
    if (!gameState_) return;
    // The ground is many edges: a body sliding along it begins a contact with the
    // next edge before it ends the one with the last. It is on the ground while it
    // touches any edge, so only a body that truly left the ground pays on landing.
    int& contacts = groundContacts_[truck];
    if (!begin) {
        if (contacts > 0) --contacts;
        if (contacts == 0) airborne_.insert(truck);
        return;
    }
    ++contacts;
    if (airborne_.erase(truck) != 0 && gameState_->elapsed - lastDamageTime_ > kDamageInterval) {
        applyDamage();
        lastDamageTime_ = gameState_->elapsed;
    }
}

void PlayLayer::beginCollisionBetweenCargoAndGround(Node* cargo, Node*, bool begin) {
    if (!begin || !gameState_ || gameState_->gameOver || !cargo) return;
    setDepth(cargo, 100);
    cargo->setTag(kTagLostCargo);
    if (std::find(lostCargo_.begin(), lostCargo_.end(), cargo) == lostCargo_.end()) lostCargo_.push_back(cargo);
}

void PlayLayer::beginCollisionBetweenTruckAndNewCargo(Node*, Node* cargo, bool begin) {
    if (!begin || !gameState_ || gameState_->gameOver || !cargo) return;
    // A spare still parked in the pool is not on the road: a truck that fell off the
    // start of the road passes through the parking spot and must not load it.
    if (isParked(cargoPool_, cargo)) return;
    cargo->setTag(kTagOutOfPlay);
    pendingCargo_.push_back(cargo);
    engine::AudioEngine::shared().playEffect("wood-pop.mp3");
}

void PlayLayer::beginCollisionBetweenTruckAndLevelEnd(Node* truckPart, Node* fence, bool begin) {
    (void)truckPart;
    // Spare fences wait below the start of the road with their checkpoint tag; a truck
    // rolling back off the start falls through them. Only a fence placed on the road
    // is a checkpoint: a parked one neither pays nor starts the chase.
    if (isParked(fencePool_, fence)) return;
    chaseOn_ = true;
    if (!begin || !gameState_ || gameState_->gameOver || !fence) return;
    GameState* state = gameState_;
    fence->setTag(kTagOutOfPlay);
    engine::AudioEngine::shared().playEffect("checkpointcrash.mp3");

    int n = 0;
    for (Node* cargo : spritesWithTag(kTagCargo)) {
        if (std::find(lostCargo_.begin(), lostCargo_.end(), cargo) == lostCargo_.end()) lostCargo_.push_back(cargo);
        runCoinCounter_ += coinMultiplier_ * cargoValue(uniqueNameOf(cargo));
        ++n;
    }
    coinMultiplier_ = 1;
    if (doublerBtn_) {
        doublerBtn_->stopActionByTag(kDoublerPulseTag);
        doublerBtn_->setOpacity(255);
    }
    stopLoop(bellSoundId_);
    updateCheatButtons();
    state->checkpointsPassed += 1;
    state->cargoDelivered += n;
    setEffectTotalParticles(coinParticles_, n);
    restartEffect(coinParticles_);
    setText(moneyLabel_, numberWithCommas(runCoinCounter_));
    for (int i = 0; i < n; ++i) {
        if (i == 0) {
            playClang();
            continue;
        }
        runAction(engine::Sequence::create(
            {engine::DelayTime::create(static_cast<float>(i) * 0.1f), engine::CallFunc::create([this] { playClang(); })}));
    }
    applyDamage();
    state->copSpeed *= kCopSpeedUp;
    const float truckX = truckBody_ ? truckBody_->getPositionX() : 0;
    if (state->copX < truckX - 3 * state->copUnit) state->copX = truckX - 3 * state->copUnit;
    crashedFence_ = fence;
}

void PlayLayer::beginCollisionBetweenTruckAndCop(Node*, Node*, bool begin) {
    if (!begin || !gameState_ || gameState_->gameOver) return;
    gameState_->gameOver = true;
    if (b2Body* body = bodyOf(truckBody_)) body->SetLinearVelocity(b2Vec2(0, 0));
    gameState_->caughtByCop = true;
    showGameOver();
}
