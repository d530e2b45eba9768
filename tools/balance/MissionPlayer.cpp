#include "MissionPlayer.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "progress/Achievement.h"
#include "progress/DBUtil.h"
#include "run/PlayLayer.h"
#include "run/PrePlayBuyLayer.h"
#include "shell/GameState.h"
#include "shell/StoredSettings.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Director.h"

namespace {
// The headless driver's forward thumb is touch 1 and its shop finger touch 2.
constexpr int kForwardTouch = 1;
constexpr int kReverseTouch = 3;
constexpr int kPowerUpTouch = 4;
// Nitrous waits for a moment with both wheels down and the nose nearly level:
// fired on a crest it throws the truck forward into the air.
constexpr float kNitrousLevel = 0.15f;  // radians
constexpr float kNitrousAfter = 3.0f;   // seconds into the run
// Nitrous carries the truck about a third of a mile: not when a "cop" window is near.
constexpr float kNitrousBeforeCop = 0.4f;
// Slower than this (meters a second) for kStuckFrames with the pedal down is
// stuck; the player then backs up for kBackUpFrames.
constexpr float kStuckSpeed = 0.3f;
constexpr int kStuckFrames = 120;
constexpr int kBackUpFrames = 45;
// The police car this close (points) for kPoliceUnderFrames has reached the
// truck without catching it.
constexpr float kPoliceUnderGap = 30.0f;
constexpr int kPoliceUnderFrames = 120;

engine::SettingsStore& store() { return engine::SettingsStore::shared(); }
int owned(const char* key) { return store().getIntegerForKey(key, 0); }

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

engine::Vec2 centreOf(engine::Node* node) {
    const engine::Size size = node->getContentSize();
    return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
}

void touch(PlayLayer* layer, const char* button, int id, bool down) {
    engine::Node* node = layer->getMember(button);
    if (!node) return;
    auto& touches = engine::Director::shared().getTouchDispatcher();
    if (down)
        touches.touchBegan(id, centreOf(node));
    else
        touches.touchEnded(id, centreOf(node));
}

PrePlayBuyLayer* shopOf(engine::Node* node) {
    for (engine::Node* child : node->getChildren())
        if (auto* shop = dynamic_cast<PrePlayBuyLayer*>(child)) return shop;
    return nullptr;
}

bool has(const std::vector<std::string>& kinds, const char* kind) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}
} // namespace

std::vector<std::string> MissionPlayer::nextKinds(int truck) {
    std::vector<std::string> kinds;
    DBUtil* db = DBUtil::sharedInstance();
    if (!db) return kinds;
    for (Achievement* a : db->getActiveAchievements(truck)) {
        kinds.push_back(lower(a->groupname));
        delete a;
    }
    std::vector<std::string> excluded = kinds;
    for (std::size_t i = kinds.size(); i < 3; ++i) {
        Achievement* next = db->getNextAchievement(truck, excluded);
        if (!next) break;
        kinds.push_back(lower(next->groupname));
        excluded.push_back(next->groupname);
        delete next;
    }
    return kinds;
}

void MissionPlayer::shop(PlayLayer* layer) {
    PrePlayBuyLayer* shop = shopOf(layer);
    if (!shop) return;
    shopped_ = true;
    if (has(kinds_, "nitrous") && owned(StoredSettings::kNitrous) < 1) shop->clickedBuyNitrous(nullptr);
    if (has(kinds_, "doubler") && owned(StoredSettings::kDoubler) < 1) shop->clickedBuyDoubler(nullptr);
    if (wrenchAllowed_ && has(kinds_, "wrench") && owned(StoredSettings::kWrenchs) < 1)
        shop->clickedBuyWrench(nullptr);
}

void MissionPlayer::fire(PlayLayer* layer, const char* button) {
    touch(layer, button, kPowerUpTouch, true);
    touch(layer, button, kPowerUpTouch, false);
}

void MissionPlayer::setPedal(PlayLayer* layer, Pedal pedal) {
    if (pedal == pedal_) return;
    if (pedal_ == Pedal::Forward) touch(layer, "accelBtn", kForwardTouch, false);
    if (pedal_ == Pedal::Reverse) touch(layer, "decelBtn", kReverseTouch, false);
    if (pedal == Pedal::Forward) touch(layer, "accelBtn", kForwardTouch, true);
    if (pedal == Pedal::Reverse) touch(layer, "decelBtn", kReverseTouch, true);
    pedal_ = pedal;
}

MissionPlayer::Pedal MissionPlayer::copPedal(PlayLayer* layer, float miles) const {
    // The police chase only from the first checkpoint on: drive until it is passed.
    if (!layer->isChaseOn()) return Pedal::Forward;
    b2Body* body = layer->bodyOf(layer->getTruckBody());
    const float v = body ? body->GetLinearVelocity().x : 0.0f;  // meters a second, forward
    // Where the truck comes to rest if it brakes now (behind it when rolling back).
    const float rest = layer->getGameState()->distance + v * std::abs(v) / (2 * kCopBraking) * kMilesPerMeter;
    if (rest < miles + kCopLow) return Pedal::Forward;
    if (rest > miles + kCopHigh) return Pedal::Reverse;
    return Pedal::Lifted;
}

bool MissionPlayer::beforeFrame() {
    PlayLayer* layer = PlayLayer::running();
    if (!layer || !layer->getGameState() || layer->getGameState()->gameOver) return true;
    GameState* state = layer->getGameState();
    if (kinds_.empty() && !state->missions.empty()) {
        for (const auto& mission : state->missions) {
            kinds_.push_back(lower(mission->groupname));
            if (kinds_.back() == "cop") copMiles_ = mission->progressrequired;
        }
    }
    if (!shopped_) shop(layer);
    // Until the headless driver has pressed forward there is no pedal to work.
    if (!layer->isStarted()) return true;
    b2Body* body = layer->bodyOf(layer->getTruckBody());
    if (!body) return true;
    if (state->distance > furthest_ + 0.01f || layer->isChaseOn()) {
        furthest_ = std::max(furthest_, state->distance);
        sinceHeadway_ = 0;
    } else if (++sinceHeadway_ > kGiveUpFrames) {
        return false;
    }

    // Nitrous leaves the motors off when it burns out: lift and press again.
    if (wasBurning_ && !state->nitrousActive && pedal_ == Pedal::Forward && !careful_.isLifted()) {
        touch(layer, "accelBtn", kForwardTouch, false);
        touch(layer, "accelBtn", kForwardTouch, true);
    }
    wasBurning_ = state->nitrousActive;

    const bool waitingForPolice = copMiles_ >= 0 && layer->isChaseOn() && state->distance >= copMiles_;
    // A truck standing high on its wheels can park over the police car, which
    // then waits underneath: after a while the player drives on and lets the
    // chase end the run wherever it does.
    const float truckX = layer->getTruckBody()->getPositionX();
    if (layer->isChaseOn() && state->copX > truckX - kPoliceUnderGap)
        ++policeUnderFrames_;
    else
        policeUnderFrames_ = 0;
    if (policeUnderFrames_ > kPoliceUnderFrames) copMiles_ = -1;
    Pedal wanted = copMiles_ >= 0 ? copPedal(layer, copMiles_) : Pedal::Forward;
    // Stuck with the pedal down (nose into a bank, or set down in a hollow by
    // nitrous): back up a little and drive on.
    if (wanted == Pedal::Forward && pedal_ == Pedal::Forward && !careful_.isLifted() && !state->nitrousActive &&
        std::abs(body->GetLinearVelocity().x) < kStuckSpeed)
        ++stuckFrames_;
    else
        stuckFrames_ = 0;
    if (stuckFrames_ > kStuckFrames) {
        stuckFrames_ = 0;
        backingFrames_ = kBackUpFrames;
    }
    if (backingFrames_ > 0) {
        --backingFrames_;
        wanted = Pedal::Reverse;
    }
    if (!state->nitrousActive) setPedal(layer, wanted);
    if (style_ == DriveStyle::Careful && !waitingForPolice && pedal_ == Pedal::Forward) careful_.beforeFrame();

    if (has(kinds_, "doubler") && !firedDoubler_ && owned(StoredSettings::kDoubler) > 0 &&
        layer->getCoinMultiplier() == 1) {
        fire(layer, "doublerBtn");
        firedDoubler_ = true;
    }
    const bool grounded = layer->isFrontOnGround() && layer->isRearOnGround();
    const float angle = std::remainder(body->GetAngle(), 2.0f * 3.14159265f);
    const bool copNear = copMiles_ >= 0 && state->distance > copMiles_ - kNitrousBeforeCop;
    if (has(kinds_, "nitrous") && !firedNitrous_ && owned(StoredSettings::kNitrous) > 0 && grounded &&
        std::abs(angle) < kNitrousLevel && state->elapsed > kNitrousAfter && pedal_ == Pedal::Forward && !copNear) {
        fire(layer, "nitrousBtn");
        firedNitrous_ = true;
    }
    const bool policeUpon = layer->isChaseOn() && state->copX > truckX - kWrenchCopNear;
    if (has(kinds_, "wrench") && !firedWrench_ && owned(StoredSettings::kWrenchs) > 0 &&
        (state->health <= kWrenchHealth || policeUpon || waitingForPolice)) {
        fire(layer, "wrenchBtn");
        firedWrench_ = true;
    }
    used_ = (state->usedNitrous ? "nitrous;" : "") + std::string(state->usedDoubler ? "doubler;" : "") +
            (state->usedWrench ? "wrench;" : "");
    return true;
}

std::string MissionPlayer::used() const { return used_.empty() ? used_ : used_.substr(0, used_.size() - 1); }
