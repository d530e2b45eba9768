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

constexpr float kMetersToMiles = 0.000621371f;
constexpr float kRoadScale = 10.0f;
constexpr float kBrakeTorque = 0.5f;
constexpr float kTiltThreshold = 0.2f;
constexpr float kTiltInterval = 0.07f;
constexpr float kDamage = 0.5f;
constexpr float kDamageInterval = 0.5f;
constexpr float kNitrousSeconds = 2.0f;
constexpr float kCopSpeedUp = 1.1f;
constexpr float kIdleTorquePerMass = 2.0f;
constexpr float kStandardGravity = 9.81f;
constexpr int kDoublerPulseTag = 0x0D0B;

constexpr uint16 kTruckCategory = 0x0016, kTruckMask = 0x0005;
constexpr uint16 kRearWheelCategory = 0x0002, kRearWheelMask = 0x0001;
constexpr uint16 kFrontWheelCategory = 0x0002, kFrontWheelMask = 0x0005;
constexpr uint16 kCargoCategory = 0x0004, kCargoMask = 0x0017;

bool containsPoint(Node* node, const Vec2& worldPoint) {
    if (!node || !node->isVisibleInTree()) return false;
    Vec2 local = node->getParent() ? node->getParent()->convertToNodeSpace(worldPoint) : worldPoint;
    return node->getBoundingBox().containsPoint(local);
}

float widthOf(const Node* node) { return node->getContentSize().width * std::abs(node->getScaleX()); }
float heightOf(const Node* node) { return node->getContentSize().height * std::abs(node->getScaleY()); }

} // namespace

// ---------------------------------------------------------------------------
// Creation

PlayLayer* PlayLayer::create() {
    auto* layer = new PlayLayer();
    layer->autorelease();
    return layer;
}

PlayLayer* PlayLayer::createLayer(Node* owner) {
    if (PlayLayer* layer = PlayLayerHud::readDesignerFile(owner)) return layer;
    // Without its layout the run is still drivable with plain buttons.
    PlayLayer* layer = PlayLayerHud::makeBareLayout();
    layer->retain();
    layer->retainedByCreate_ = true;
    return layer;
}

PlayLayer::PlayLayer() = default;

PlayLayer::~PlayLayer() {
    // Level runtime first (it destroys the bodies it made), then the terrain,
    // then the world that held both.
    levelLoader_.reset();
    if (terrain_) {
        terrain_->leaveWorld();
        terrain_->removeFromParent();
        terrain_->release();
        terrain_ = nullptr;
    }
    for (Node* sprite : sprites_) sprite->release();
    sprites_.clear();
    if (sirenLight_) sirenLight_->release();
    if (snapshot_) snapshot_->release();
    PlayLayerHud::releaseMembers(*this);
    delete world_;
}

bool PlayLayer::assignMember(const std::string& name, Node* node) {
    return PlayLayerHud::assign(*this, name, node);
}

Node* PlayLayer::getMember(const std::string& name) const { return PlayLayerHud::member(*this, name); }

bool PlayLayer::bindMember(engine::Ref* target, const std::string& name, Node* node) {
    if (target != static_cast<engine::Ref*>(this)) return false;
    return PlayLayerHud::bind(*this, name, node);
}

engine::MenuHandler PlayLayer::bindMenuSelector(engine::Ref* target, const std::string& name) {
    if (target != static_cast<engine::Ref*>(this)) return {};
    if (name == "clickedPause") return [this](engine::Ref*) { onClickedPause(); };
    if (name == "clickedQuit") return [this](engine::Ref*) { onClickedQuit(); };
    if (name == "clickedResume") return [this](engine::Ref*) { onClickedResume(); };
    return {};
}

void PlayLayer::timelineCompleted(const std::string& name) { completedAnimationSequenceNamed(name); }

// ---------------------------------------------------------------------------
// Pure rules

double PlayLayer::healthFactor(float health) { return (static_cast<double>(health) + 300.0) / 400.0; }

float PlayLayer::milesFor(float dxPoints, float pointsPerMeter) {
    const int whole = static_cast<int>(dxPoints);
    return static_cast<float>(whole) / pointsPerMeter * kMetersToMiles * kRoadScale;
}

std::string PlayLayer::formatDistance(float miles) {
    char text[32];
    std::snprintf(text, sizeof text, "%5.1f", miles);
    return text;
}

std::string PlayLayer::formatHealth(float health) {
    std::ostringstream out;
    out << health << "%";
    return out.str();
}

int PlayLayer::cargoValue(const std::string& uniqueName) {
    std::string lower = uniqueName;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower == "jug" ? 5 : 10;
}

float PlayLayer::copAngleForNormal(float nx, float ny) {
    constexpr double kDegrees = 180.0 / 3.14159265358979323846;
    if (nx < 0) return static_cast<float>(std::atan(ny / nx) * kDegrees + 90.0);
    if (nx > 0) return static_cast<float>(std::atan(ny / nx) * kDegrees - 90.0);
    return 0;
}

// ---------------------------------------------------------------------------
// Helpers on sprites and bodies

float PlayLayer::pointsPerMeter() const { return levelLoader_ ? levelLoader_->getPointsPerMeter() : 32.0f; }

b2Body* PlayLayer::bodyOf(const Node* sprite) const {
    auto* levelSprite = levelkit::LevelSprite::fromNode(const_cast<Node*>(sprite));
    return levelSprite ? levelSprite->getBody() : nullptr;
}

std::string PlayLayer::uniqueNameOf(const Node* sprite) const {
    auto* levelSprite = levelkit::LevelSprite::fromNode(const_cast<Node*>(sprite));
    return levelSprite ? levelSprite->getUniqueName() : std::string();
}

Node* PlayLayer::createSprite(const std::string& name, const std::string& sheet, Node* parent, int tag) {
    if (!levelLoader_) return nullptr;
    levelkit::LevelSprite* sprite =
        parent ? levelLoader_->createSpriteInNode("Ridgehaul2.pshs", sheet, name, parent)
               : levelLoader_->createBatchSprite("Ridgehaul2.pshs", sheet, name, tag);
    if (sprite) sprite->setTag(tag);
    return sprite;
}

std::vector<Node*> PlayLayer::spritesWithTag(int tag) const {
    std::vector<Node*> out;
    for (Node* sprite : sprites_)
        if (sprite->getTag() == tag) out.push_back(sprite);
    return out;
}

void PlayLayer::prepareSprite(Node* sprite) {
    if (!sprite) return;
    if (std::find(sprites_.begin(), sprites_.end(), sprite) != sprites_.end()) return;
    sprite->retain();
    sprites_.push_back(sprite);
}

void PlayLayer::setSpritePosition(Node* sprite, const Vec2& point) {
    if (!sprite) return;
    sprite->setPosition(point);
    if (b2Body* body = bodyOf(sprite)) {
        const float ratio = pointsPerMeter();
        body->SetTransform(b2Vec2(point.x / ratio, point.y / ratio), body->GetAngle());
        body->SetAwake(true);
    }
}

void PlayLayer::setDepth(Node* sprite, int depth) {
    if (!sprite) return;
    if (sprite->getParent())
        sprite->getParent()->reorderChild(sprite, depth);
    else
        sprite->setLocalZOrder(depth);
}

void PlayLayer::makeStatic(Node* sprite, bool isStatic) {
    if (b2Body* body = bodyOf(sprite)) {
        body->SetType(isStatic ? b2_staticBody : b2_dynamicBody);
        body->SetAwake(true);
    }
}

void PlayLayer::makeSensor(Node* sprite, bool sensor) {
    if (b2Body* body = bodyOf(sprite))
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) f->SetSensor(sensor);
}

void PlayLayer::setFilter(Node* sprite, unsigned category, unsigned mask) {
    if (b2Body* body = bodyOf(sprite)) {
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            b2Filter filter = f->GetFilterData();
            filter.categoryBits = static_cast<uint16>(category);
            filter.maskBits = static_cast<uint16>(mask);
            f->SetFilterData(filter);
        }
    }
}

void PlayLayer::setMask(Node* sprite, unsigned mask) {
    if (b2Body* body = bodyOf(sprite)) {
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            b2Filter filter = f->GetFilterData();
            filter.maskBits = static_cast<uint16>(mask);
            f->SetFilterData(filter);
        }
    }
}

void PlayLayer::driveJoints(float speed, float torque, bool enabled) {
    for (b2WheelJoint* joint : {frontJoint_, rearJoint_}) {
        if (!joint) continue;
        joint->SetMaxMotorTorque(torque);
        joint->SetMotorSpeed(speed);
        joint->EnableMotor(enabled);
        joint->GetBodyA()->SetAwake(true);
    }
}

float PlayLayer::truckMass() const {
    float mass = 0;
    for (Node* part : {truckBody_, frontWheel_, rearWheel_})
        if (b2Body* body = bodyOf(part)) mass += body->GetMass();
    return mass;
}

float PlayLayer::gravityScale() const {
    return world_ ? std::abs(world_->GetGravity().y) / kStandardGravity : 1.0f;
}

float PlayLayer::windowWidth() const { return engine::Director::shared().getWinSize().width; }
float PlayLayer::windowHeight() const { return engine::Director::shared().getWinSize().height; }

void PlayLayer::startLoop(unsigned& id, const char* sound) {
    if (id == 0) id = engine::AudioEngine::shared().playEffect(sound, true);
}

void PlayLayer::stopLoop(unsigned& id) {
    if (id != 0) engine::AudioEngine::shared().stopEffect(id);
    id = 0;
}

bool PlayLayer::wheelTouchesGround(Node* wheel) const {
    b2Body* body = bodyOf(wheel);
    if (!body) return false;
    for (b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next) {
        if (!edge->contact->IsTouching()) continue;
        const b2Fixture* other =
            edge->contact->GetFixtureA()->GetBody() == body ? edge->contact->GetFixtureB() : edge->contact->GetFixtureA();
        if (BodySprite::tagOf(other) == kTagGround) return true;
    }
    return false;
}

void PlayLayer::scheduleFrames() {
    if (frameScheduled_) return;
    scheduleUpdate();
    frameScheduled_ = true;
}

void PlayLayer::unscheduleFrames() {
    if (!frameScheduled_) return;
    unscheduleUpdate();
    frameScheduled_ = false;
}

// ---------------------------------------------------------------------------
// Level assembly

bool PlayLayer::loadLevel(GameState* state) {
    if (!state) {
        engine::log("PlayLayer: loadLevel without a session; nothing built");
        return false;
    }
    // 1. Session; upgrades bought since the last run count now.
    gameState_ = state;
    state->resetTruckProperties(state->truckNumber);
    runCoinCounter_ = 0;
    if (!playLayer_) {
        // Without a designer file the screen still needs somewhere to put the run.
        playLayer_ = engine::Layer::create();
        playLayer_->retain();
        addChild(playLayer_, 0);
    }

    // 2. World.
    delete world_;
    const float gravity = state->location == 5 ? -2.0f : -9.81f;
    world_ = new b2World(b2Vec2(0, gravity));
    world_->SetAllowSleeping(true);
    world_->SetContinuousPhysics(true);

    // 3. Background.
    background_ = PlayLayerHud::readBackground(state->location);
    // Without the designer file's background layer the screen holds the
    // background itself, behind the run; left unparented it would be freed at
    // the end of the frame while the camera still moves it.
    if (background_ && backgroundLayer_) backgroundLayer_->addChild(background_);
    else if (background_) addChild(background_, -1);

    // 4. Truck level file.
    const std::string levelName = "truck" + std::to_string(state->truckNumber) + ".plhs";
    const std::string levelPath = engine::FileUtils::shared().fullPathForFilename(levelName);
    levelLoader_ = levelkit::LevelLoader::loadFile(levelPath);
    if (!levelLoader_) engine::log("PlayLayer: the level \"%s\" could not be loaded", levelName.c_str());

    // 5. Terrain.
    terrain_ = Terrain::create(world_);
    if (terrain_) {
        terrain_->retain();
        terrain_->setAnchorPoint(Vec2(0, 0));
        terrain_->setPosition(Vec2(0, 0));
        terrain_->setPointsPerMeter(pointsPerMeter());
        playLayer_->addChild(terrain_);
    }

    // 6. Effects.
    truckSmoke_ = PlayLayerHud::readEffect("TruckSmoke.ccbi");
    boostSmoke_ = PlayLayerHud::readEffect("BoostSmoke.ccbi");
    checkpointExplosion_ = PlayLayerHud::readEffect("CheckpointExplosion.ccbi");
    nitrousSmoke_ = PlayLayerHud::readEffect("NitrousSmoke.ccbi");
    for (Node* effect : {truckSmoke_, boostSmoke_, checkpointExplosion_, nitrousSmoke_}) {
        if (!effect) continue;
        stopEffect(effect);
        playLayer_->addChild(effect, 1);
    }
    stopEffect(coinParticles_);

    // 7. Level objects; their layer and batch draw above the ground.
    if (levelLoader_ && levelLoader_->addObjectsToWorld(world_, playLayer_)) {
        for (Node* sprite : levelLoader_->allSprites()) prepareSprite(sprite);
        mainLayer_ = levelLoader_->layerWithUniqueName("MAIN_LAYER");
        if (mainLayer_) setDepth(mainLayer_, 10);
        if (Node* parts = levelLoader_->batchWithUniqueName("TruckParts")) setDepth(parts, 10);
    }

    // 8. Cargo pool.
    if (levelLoader_) {
        for (int i = 0; i < kCargoPoolSize; ++i) {
            Node* barrel = createSprite("barrel", "TruckParts", nullptr, kTagNewCargo);
            if (!barrel) break;
            prepareSprite(barrel);
            setDepth(barrel, 1);
            const float f = 1.0f + static_cast<float>(engine::Random::shared().nextBelow(5)) / 5.0f;
            if (b2Body* body = bodyOf(barrel)) {
                for (b2Fixture* fx = body->GetFixtureList(); fx; fx = fx->GetNext()) {
                    fx->SetRestitution(fx->GetRestitution() * f);
                    fx->SetFriction(fx->GetFriction() * f);
                    fx->SetDensity(fx->GetDensity() * f);
                }
                body->ResetMassData();
            }
            setSpritePosition(barrel, Vec2(kParkedCargo, kParkedCargo));
            makeStatic(barrel, true);
            makeSensor(barrel, true);
            barrel->setVisible(false);
            cargoPool_.push_back(barrel);
        }
        // 9. Fence pool.
        for (int i = 0; i < kFencePoolSize; ++i) {
            Node* fence = createSprite("checkpointFence", "Checkpoint", nullptr, kTagFence);
            if (!fence) break;
            prepareSprite(fence);
            setDepth(fence, 1);
            setSpritePosition(fence, Vec2(0, kParkedFenceY));
            makeStatic(fence, true);
            makeSensor(fence, true);
            fencePool_.push_back(fence);
        }
    }

    // 11. Truck body (found before the terrain asks for cargo, so drops work).
    std::vector<Node*> bodies = spritesWithTag(kTagTruck);
    truckBody_ = bodies.empty() ? nullptr : bodies.back();
    if (truckBody_) {
        setDepth(truckBody_, 5);
        if (b2Body* body = bodyOf(truckBody_)) {
            for (b2Fixture* fx = body->GetFixtureList(); fx; fx = fx->GetNext()) fx->SetDensity(state->bodyDensity);
            body->ResetMassData();
        }
        setFilter(truckBody_, kTruckCategory, kTruckMask);
        state->startX = truckBody_->getPositionX();
    } else {
        engine::log("PlayLayer: the level \"%s\" has no truck body (tag 1)", levelName.c_str());
    }

    // 12. Wheels.
    auto findWheel = [&](const char* name, int tag) -> Node* {
        for (Node* sprite : sprites_)
            if (uniqueNameOf(sprite) == name) return sprite;
        std::vector<Node*> tagged = spritesWithTag(tag);
        return tagged.empty() ? nullptr : tagged.back();
    };
    if (levelLoader_) {
        rearWheel_ = findWheel("rearWheel", kTagRearWheel);
        frontWheel_ = findWheel("frontWheel", kTagFrontWheel);
    }
    for (Node* wheel : {rearWheel_, frontWheel_}) {
        if (!wheel) continue;
        if (b2Body* body = bodyOf(wheel)) {
            for (b2Fixture* fx = body->GetFixtureList(); fx; fx = fx->GetNext()) {
                fx->SetDensity(state->bodyDensity * state->wheelDensityFactor);
                fx->SetFriction(state->wheelFriction);
            }
            body->ResetMassData();
        }
        setDepth(wheel, 10);
    }
    if (rearWheel_) setFilter(rearWheel_, kRearWheelCategory, kRearWheelMask);
    if (frontWheel_) setFilter(frontWheel_, kFrontWheelCategory, kFrontWheelMask);
    if (!rearWheel_ || !frontWheel_) engine::log("PlayLayer: the level \"%s\" lacks a wheel", levelName.c_str());

    // 13. Wheel joints, front first.
    b2Body* chassis = bodyOf(truckBody_);
    auto makeJoint = [&](Node* wheel) -> b2WheelJoint* {
        b2Body* wheelBody = bodyOf(wheel);
        if (!chassis || !wheelBody) return nullptr;
        b2WheelJointDef def;
        def.Initialize(chassis, wheelBody, wheelBody->GetPosition(), b2Vec2(0, 1));
        def.enableMotor = true;
        def.motorSpeed = 0;
        def.maxMotorTorque = state->maxMotorTorque;
        b2LinearStiffness(def.stiffness, def.damping, 4.0f, state->dampingRatio, chassis, wheelBody);
        return static_cast<b2WheelJoint*>(world_->CreateJoint(&def));
    };
    frontJoint_ = makeJoint(frontWheel_);
    rearJoint_ = makeJoint(rearWheel_);

    // 10. Terrain wiring; the first chunk asks for its fence and barrels now.
    if (terrain_) {
        terrain_->setLayer(this);
        terrain_->setLocation(state->location);
        terrain_->setOffSetX(0);
    }

    // 14. Collision handlers.
    registerHandlers();

    const float truckX = truckBody_ ? truckBody_->getPositionX() : 0;
    const float truckY = truckBody_ ? truckBody_->getPositionY() : 0;

    // 15. Police car.
    if (levelLoader_) {
        copSprite_ = createSprite("cop", "Elements", nullptr, kTagCop);
        if (copSprite_) {
            prepareSprite(copSprite_);
            // Moved by hand along the hills, never by gravity.
            makeStatic(copSprite_, true);
            setSpritePosition(copSprite_, Vec2(-500, truckY));
        }
    }
    state->copX = truckX + state->copStartFactor * state->copUnit;

    // 16. Siren light, where the designer put its placeholder.
    Vec2 sirenPosition(windowWidth() / 2, windowHeight() - 20);
    int sirenDepth = 0;
    if (sirenSprite_) {
        sirenPosition = sirenSprite_->getPosition();
        sirenDepth = sirenSprite_->getLocalZOrder();
        sirenSprite_->removeFromParent();
        sirenSprite_->release();
        sirenSprite_ = nullptr;
    }
    if (levelLoader_) {
        sirenLight_ = createSprite("siren1", "Elements", this, kTagOutOfPlay);
        if (sirenLight_) {
            sirenLight_->retain();
            // A light on the screen is no physics object.
            if (auto* light = levelkit::LevelSprite::fromNode(sirenLight_)) light->removeBody();
            sirenLight_->setPosition(sirenPosition);
            setDepth(sirenLight_, sirenDepth);
            sirenLight_->setOpacity(0);
            if (auto* light = levelkit::LevelSprite::fromNode(sirenLight_); light && light->prepareAnimation("Siren"))
                light->pauseAnimation();
        }
    }

    // 17. Record flag; 18. ghost truck.
    PlayLayerHud::placeRecordAndGhost(*this, truckX);

    // 19-22.
    updateCheatButtons();
    startLoop(idleSoundId_, "idle.mp3");
    engine::Analytics::shared().logEvent("Play", {{"truck", std::to_string(state->truckNumber)}}, true);
    scheduleFrames();
    return truckBody_ != nullptr;
}

void PlayLayer::registerHandlers() {
    if (!levelLoader_) return;
    auto route = [this](void (PlayLayer::*handler)(Node*, Node*, bool)) {
        return [this, handler](const levelkit::Contact& contact) {
            (this->*handler)(contact.a, contact.b, contact.phase == levelkit::ContactPhase::Begin);
        };
    };
    levelLoader_->registerContactHandler(kTagTruck, kTagGround, route(&PlayLayer::beginCollisionBetweenTruckAndGround));
    levelLoader_->registerContactHandler(kTagTruck, kTagCop, route(&PlayLayer::beginCollisionBetweenTruckAndCop));
    levelLoader_->registerContactHandler(kTagCargo, kTagGround, route(&PlayLayer::beginCollisionBetweenCargoAndGround));
    for (int part : {kTagTruck, kTagFrontWheel})
        levelLoader_->registerContactHandler(part, kTagNewCargo, route(&PlayLayer::beginCollisionBetweenTruckAndNewCargo));
    for (int part : {kTagTruck, kTagFrontWheel, kTagRearWheel})
        levelLoader_->registerContactHandler(part, kTagFence, route(&PlayLayer::beginCollisionBetweenTruckAndLevelEnd));
}

void PlayLayer::onEnter() {
    ScreenLayer::onEnter();
    auto& director = engine::Director::shared();
    director.getAccelerometer().addDelegate(this);
    director.getTouchDispatcher().addStandardDelegate(this, 0);
    touchesOn_ = true;
    if (gameState_)
        gameState_->health = engine::SettingsStore::shared().getFloatForKey(StoredSettings::kHealth,
                                                                            StoredSettings::kHealthFallback);
    PlayLayerHud::makeHealthBar(*this);
    updateHealth();
    if (PrePlayBuyLayer* shop = PrePlayBuyLayer::createLayer(this)) {
        addChild(shop, 1000);
    }
}

void PlayLayer::onExit() {
    tearDown();
    ScreenLayer::onExit();
    if (retainedByCreate_) {
        retainedByCreate_ = false;
        // Balances createLayer's retain; the scene still holds the screen until it goes.
        release();
    }
}

void PlayLayer::tearDown() {
    if (touchesOn_) {
        auto& director = engine::Director::shared();
        director.getAccelerometer().removeDelegate(this);
        // The dispatcher knows the screen by the delegate it was given, a base of this object.
        director.getTouchDispatcher().removeDelegate(static_cast<engine::StandardTouchDelegate*>(this));
        touchesOn_ = false;
    }
    engine::AudioEngine::shared().stopAllEffects();
    idleSoundId_ = revSoundId_ = sirenSoundId_ = bellSoundId_ = 0;
    for (Node** effect : {&truckSmoke_, &boostSmoke_, &checkpointExplosion_, &nitrousSmoke_}) {
        if (*effect) stopEffect(*effect);
        *effect = nullptr;
    }
    activeNitrousSmoke_ = nullptr;
    if (sirenLight_) {
        sirenLight_->release();
        sirenLight_ = nullptr;
    }
    lostCargo_.clear();
    pendingCargo_.clear();
    cargoPool_.clear();
    fencePool_.clear();
    crashedFence_ = nullptr;
    gameState_ = nullptr;
    if (ghostTruck_) {
        ghostTruck_->release();  // held since the designer file bound it
        ghostTruck_ = nullptr;
    }
    ghostSmoke_ = nullptr;
    healthBar_ = nullptr;
    unscheduleFrames();
    PlayLayerHud::detachTimelines(*this);
    if (terrain_) terrain_->removeFromParent();
    if (levelLoader_) levelLoader_->removeAllPhysics();
    frontJoint_ = rearJoint_ = nullptr;
}

// ---------------------------------------------------------------------------
// Input

void PlayLayer::onTouchesBegan(const std::vector<engine::Touch*>& touches) {
    if (touches.empty() || !gameState_ || gameState_->gameOver) return;
    const Vec2 p = touches.front()->getLocation();
    if (containsPoint(doublerBtn_, p)) clickedDoubler();
    if (containsPoint(nitrousBtn_, p)) clickedNitrous();
    if (containsPoint(wrenchBtn_, p)) clickedWrench();
    const bool reverse = containsPoint(decelBtn_, p);
    if (!reverse && !containsPoint(accelBtn_, p)) return;
    const int d = reverse ? -1 : 1;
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

void PlayLayer::onTouchesEnded(const std::vector<engine::Touch*>&) {
    if (!gameState_ || gameState_->gameOver || gameState_->nitrousActive) return;
    stopEffect(truckSmoke_);
    gameState_->accelerating = false;
    driveJoints(0, kBrakeTorque, true);
    startLoop(idleSoundId_, "idle.mp3");
    stopLoop(revSoundId_);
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
    world_->Step(kPhysicsStep, 8, 1);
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
    for (Node* cargo : spritesWithTag(kTagNewCargo))
        if (cargo->getPositionX() > kParkedCargo && cargo->getPositionX() < behind &&
            std::find(cargoPool_.begin(), cargoPool_.end(), cargo) == cargoPool_.end())
            resetCargo(cargo);
    // 15.
    // Behind the start nothing has been driven yet: the run's distance (shown, handed to
    // the results screen and kept as the best record) never goes below zero.
    const float miles = std::max(0.0f, milesFor(truckX - state->startX, ratio));
    setText(distanceLabel_, formatDistance(miles));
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
    if (terrain_) terrain_->setOffSetX(cameraX);
    if (background_) background_->updateWithVelocity(Vec2(-dx, 0), dt);
}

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

void PlayLayer::beginCollisionBetweenTruckAndGround(Node*, Node*, bool begin) {
    if (!gameState_) return;
    if (!begin) {
        onGround_ = false;
        return;
    }
    if (!onGround_ && gameState_->elapsed - lastDamageTime_ > kDamageInterval) {
        applyDamage();
        lastDamageTime_ = gameState_->elapsed;
    }
    onGround_ = true;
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
    setText(moneyLabel_, PlayLayerHud::withCommas(runCoinCounter_));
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

// ---------------------------------------------------------------------------
// Police, damage and the end of a run

void PlayLayer::updateCopPosition(float dx) {
    GameState* state = gameState_;
    if (!state) return;
    auto& audio = engine::AudioEngine::shared();
    if ((state->gameOver || !started_) && sirenSoundId_ != 0) {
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
    auto& store = engine::SettingsStore::shared();
    store.setIntegerForKey(StoredSettings::kCoins, store.getIntegerForKey(StoredSettings::kCoins, 0) + runCoinCounter_);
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
    store.setIntegerForKey(StoredSettings::kNitrous, count - 1);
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
    store.setIntegerForKey(StoredSettings::kDoubler, count - 1);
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
    store.setIntegerForKey(StoredSettings::kWrenchs, count - 1);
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

// ---------------------------------------------------------------------------
// Pause

void PlayLayer::onClickedPause() {
    if (pauseOverlay_ || !gameState_ || gameState_->gameOver) return;
    pauseOverlay_ = PauseLayer::createLayer(this, this);
    if (!pauseOverlay_) return;
    pauseOverlay_->setGameState(gameState_);
    unscheduleFrames();
    addChild(pauseOverlay_, 2000);
}

void PlayLayer::onClickedResume() {
    if (!pauseOverlay_) return;
    resumeRequested_ = true;
    quitRequested_ = false;
    pauseOverlay_->runExit();
}

void PlayLayer::onClickedQuit() {
    if (!pauseOverlay_) return;
    quitRequested_ = true;
    resumeRequested_ = false;
    pauseOverlay_->runExit();
}

void PlayLayer::completedAnimationSequenceNamed(const std::string& name) {
    if (name == "PauseEnter") {
        if (pauseOverlay_) pauseOverlay_->addTouches(pauseOverlay_->getChildren());
        return;
    }
    if (name != "PauseExit" || !pauseOverlay_) return;
    PauseLayer* overlay = pauseOverlay_;
    pauseOverlay_ = nullptr;
    // The overlay's own timeline manager is calling: keep the overlay alive
    // until the frame is over.
    overlay->retain();
    overlay->autorelease();
    if (quitRequested_) {
        quitRequested_ = false;
        overlay->removeFromParent();
        GameState* state = gameState_;
        gameState_ = nullptr;
        stopSounds();
        openMap(state);
    } else if (resumeRequested_) {
        resumeRequested_ = false;
        overlay->removeFromParent();
        scheduleFrames();
    } else {
        pauseOverlay_ = overlay;
    }
}

// ---------------------------------------------------------------------------
// Where a run leads

void PlayLayer::openResults(GameState* state, engine::Texture2D* snapshot, const engine::Rect& rect) {
    RunScreens::openResults(state, snapshot, rect);
}

void PlayLayer::openMap(GameState* state) { RunScreens::openMap(state); }

// ---------------------------------------------------------------------------
// HUD node kinds

void PlayLayer::setText(Node* label, const std::string& text) { PlayLayerHud::setText(label, text); }
void PlayLayer::stopEffect(Node* effect) { PlayLayerHud::stopEffect(effect); }
void PlayLayer::restartEffect(Node* effect) { PlayLayerHud::restartEffect(effect); }
bool PlayLayer::isEffectActive(Node* effect) { return PlayLayerHud::isEffectActive(effect); }
void PlayLayer::setEffectTotalParticles(Node* effect, int total) { PlayLayerHud::setTotalParticles(effect, total); }

void PlayLayer::setHealthBar(float percent) {
    healthBarPercent_ = percent;
    PlayLayerHud::setBarPercentage(healthBar_, percent);
}
