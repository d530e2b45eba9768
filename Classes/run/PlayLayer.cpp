// The driving screen: creation, designer binding, the pure rules, helpers on sprites
// and bodies, pause and where a run leads. The rest of the class is split by
// responsibility into the PlayLayer*.cpp files beside this one.
#include "run/PlayLayer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <sstream>

#include <box2d/box2d.h>

#include "engine/audio/AudioEngine.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Texture2D.h"
#include "levelkit/LevelLoader.h"
#include "levelkit/LevelSprite.h"
#include "run/BodySprite.h"
#include "run/PauseLayer.h"
#include "run/PlayLayerHud.h"
#include "run/RunScreens.h"
#include "run/Terrain.h"
#include "shell/GameState.h"

using engine::Node;
using engine::Vec2;

namespace {

constexpr float kStandardGravity = 9.81f;

} // namespace

// ---------------------------------------------------------------------------
// Creation

PlayLayer* PlayLayer::create() {
    // The new layer belongs to the autorelease pool, so a caller that wants to keep it must retain
    // it or add it to a parent before the pool drains.
    auto* layer = new PlayLayer();
    layer->autorelease();
    return layer;
}

PlayLayer* PlayLayer::running() {
    engine::Scene* scene = engine::Director::shared().getRunningScene();
    if (!scene) return nullptr;
    // Looks only at the direct children of the scene and takes the first match; a driving screen
    // nested deeper is not found.
    for (Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<PlayLayer*>(child)) return layer;
    return nullptr;
}

PlayLayer* PlayLayer::createLayer(Node* owner) {
    if (PlayLayer* layer = PlayLayerHud::readDesignerFile(owner)) return layer;
    // Without its layout the run is still drivable with plain buttons.
    PlayLayer* layer = PlayLayerHud::makeBareLayout();
    // The flag records this extra reference, so that it can be given back exactly once.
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
        // The terrain leaves the world while the world still exists; the release then gives up the
        // screen's own reference.
        terrain_->leaveWorld();
        terrain_->removeFromParent();
        terrain_->release();
        terrain_ = nullptr;
    }
    // Gives back the one reference that prepareSprite took for each sprite.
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
    // Names aimed at another target are refused. The pause overlay's file has this screen as its
    // owner, so names from that file can arrive here too.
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
    // The fraction of a point is cut off, so 0.9 points count as no distance, and many small steps
    // can add up to less than one long one. For example, 3200 points at 32 per metre are 100 m,
    // which gives about 0.62 miles after the road scale of 10.
    const int whole = static_cast<int>(dxPoints);
    return static_cast<float>(whole) / pointsPerMeter * kMetersToMiles * kRoadScale;
}

std::string PlayLayer::formatDistance(float miles) {
    char text[32];
    // Padded with blanks to five characters so the width holds steady: 3.14 becomes two blanks and
    // "3.1". From 1000 miles on the text grows longer.
    std::snprintf(text, sizeof text, "%5.1f", miles);
    return text;
}

std::string PlayLayer::formatHealth(float health) {
    std::ostringstream out;
    // The stream drops trailing zeros and keeps up to six significant digits: 100 prints as
    // "100%", 87.5 as "87.5%".
    out << health << "%";
    return out.str();
}

int PlayLayer::cargoValue(const std::string& uniqueName) {
    std::string lower = uniqueName;
    // The character is taken as unsigned because tolower is undefined for negative values other
    // than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // The case of the name does not matter. Everything that is not a jug is worth 10, an empty
    // name included.
    return lower == "jug" ? 5 : 10;
}

float PlayLayer::copAngleForNormal(float nx, float ny) {
    constexpr double kDegrees = 180.0 / 3.14159265358979323846;
    // Turns a surface normal into the tilt of the surface in degrees, counterclockwise positive.
    // Normal (-1, 1) gives -45 + 90 = 45, and (1, 1) gives 45 - 90 = -45. A normal with no x part
    // returns 0 below, which also avoids dividing by zero.
    if (nx < 0) return static_cast<float>(std::atan(ny / nx) * kDegrees + 90.0);
    if (nx > 0) return static_cast<float>(std::atan(ny / nx) * kDegrees - 90.0);
    return 0;
}

// ---------------------------------------------------------------------------
// Helpers on sprites and bodies

float PlayLayer::widthOf(const Node* node) { return node->getContentSize().width * std::abs(node->getScaleX()); }
// A mirrored node has a negative scale, and the absolute value keeps its size positive. Scales of
// parent nodes are not counted.
float PlayLayer::heightOf(const Node* node) { return node->getContentSize().height * std::abs(node->getScaleY()); }

// The fallback of 32 keeps conversions between points and metres working while no level is loaded.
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
    // Only the batch call is handed the tag, so it is set here to cover sprites made in a parent
    // as well.
    if (sprite) sprite->setTag(tag);
    return sprite;
}

std::vector<Node*> PlayLayer::spritesWithTag(int tag) const {
    // The result is a separate list, so a caller may retag sprites while walking it. The pointers
    // are not retained for the caller.
    std::vector<Node*> out;
    for (Node* sprite : sprites_)
        if (sprite->getTag() == tag) out.push_back(sprite);
    return out;
}

void PlayLayer::prepareSprite(Node* sprite) {
    if (!sprite) return;
    // A sprite is listed once however often it is prepared, so its single retain matches the
    // single release in the destructor.
    if (std::find(sprites_.begin(), sprites_.end(), sprite) != sprites_.end()) return;
    sprite->retain();
    sprites_.push_back(sprite);
}

void PlayLayer::setSpritePosition(Node* sprite, const Vec2& point) {
    if (!sprite) return;
    sprite->setPosition(point);
    if (b2Body* body = bodyOf(sprite)) {
        const float ratio = pointsPerMeter();
        // Box2D works in metres: x = 64 points at 32 per metre becomes 2. The angle is kept.
        // SetTransform must not be called while the world is stepping.
        body->SetTransform(b2Vec2(point.x / ratio, point.y / ratio), body->GetAngle());
        // SetTransform does not wake a body, and a sleeping one would hang at its new place
        // without falling.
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
        // Box2D clears the velocities of a body that becomes static, so one made dynamic again
        // starts from rest. Like SetTransform, this is not allowed during a world step.
        body->SetType(isStatic ? b2_staticBody : b2_dynamicBody);
        body->SetAwake(true);
    }
}

void PlayLayer::makeSensor(Node* sprite, bool sensor) {
    // Being a sensor is a property of the fixture, not the body, so each fixture is switched. A
    // sensor still reports contacts but no longer pushes back.
    if (b2Body* body = bodyOf(sprite))
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) f->SetSensor(sensor);
}

void PlayLayer::setFilter(Node* sprite, unsigned category, unsigned mask) {
    if (b2Body* body = bodyOf(sprite)) {
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            // Starting from the current filter keeps its group index. Box2D stores 16 bits for
            // category and mask, so higher bits are dropped.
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
            // Unlike setFilter, this leaves the category as it was, so only what the sprite
            // collides with changes.
            b2Filter filter = f->GetFilterData();
            filter.maskBits = static_cast<uint16>(mask);
            f->SetFilterData(filter);
        }
    }
}

void PlayLayer::driveJoints(float speed, float torque, bool enabled) {
    for (b2WheelJoint* joint : {frontJoint_, rearJoint_}) {
        if (!joint) continue;
        // The torque is an upper limit: the motor uses as much of it as it needs to reach the
        // speed.
        joint->SetMaxMotorTorque(torque);
        joint->SetMotorSpeed(speed);
        joint->EnableMotor(enabled);
        // Box2D does not simulate sleeping bodies, so a truck at rest has to be woken for the
        // motor to move it.
        joint->GetBodyA()->SetAwake(true);
    }
}

float PlayLayer::truckMass() const {
    float mass = 0;
    // Counts the chassis and both wheels but no cargo; a part without a body adds nothing.
    for (Node* part : {truckBody_, frontWheel_, rearWheel_})
        if (b2Body* body = bodyOf(part)) mass += body->GetMass();
    return mass;
}

float PlayLayer::gravityScale() const {
    // Gravity points down and is negative, hence the absolute value: -9.81 gives 1 and -19.62
    // gives 2.
    return world_ ? std::abs(world_->GetGravity().y) / kStandardGravity : 1.0f;
}

float PlayLayer::windowWidth() const { return engine::Director::shared().getWinSize().width; }
float PlayLayer::windowHeight() const { return engine::Director::shared().getWinSize().height; }

void PlayLayer::startLoop(unsigned& id, const char* sound) {
    // An id of 0 means the loop is not playing, so repeated calls do not stack copies of the
    // sound.
    if (id == 0) id = engine::AudioEngine::shared().playEffect(sound, true);
}

void PlayLayer::stopLoop(unsigned& id) {
    if (id != 0) engine::AudioEngine::shared().stopEffect(id);
    // Resetting the id lets startLoop play the sound again and makes a second stop harmless.
    id = 0;
}

bool PlayLayer::wheelTouchesGround(Node* wheel) const {
    b2Body* body = bodyOf(wheel);
    if (!body) return false;
    for (b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next) {
        // Box2D lists a contact as soon as the bounding boxes overlap, so the shapes themselves
        // may still be apart.
        if (!edge->contact->IsTouching()) continue;
        // The wheel can be either side of the contact; the fixture on the other side is the one to
        // test.
        const b2Fixture* other =
            edge->contact->GetFixtureA()->GetBody() == body ? edge->contact->GetFixtureB() : edge->contact->GetFixtureA();
        if (BodySprite::tagOf(other) == kTagGround) return true;
    }
    return false;
}

void PlayLayer::scheduleFrames() {
    // The flag keeps scheduling and unscheduling paired, however often either is called.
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
// Pause

void PlayLayer::onClickedPause() {
    // An existing overlay means the run is already paused. Without a session, or once the run is
    // over, there is nothing to pause.
    if (pauseOverlay_ || !gameState_ || gameState_->gameOver) return;
    pauseOverlay_ = PauseLayer::createLayer(this, this);
    // The frames are still scheduled at this point, so a failed overlay leaves the run going
    // instead of frozen with no way to resume.
    if (!pauseOverlay_) return;
    pauseOverlay_->setGameState(gameState_);
    unscheduleFrames();
    addChild(pauseOverlay_, 2000);
}

void PlayLayer::onClickedResume() {
    if (!pauseOverlay_) return;
    // Only the choice is noted here; it is carried out when "PauseExit" completes. Clearing the
    // other flag lets the last press win if both buttons are hit during that timeline.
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
    // Cleared before the overlay is removed, so the screen no longer counts as paused and a later
    // pause can build a new overlay.
    pauseOverlay_ = nullptr;
    // The overlay's own timeline manager is calling: keep the overlay alive
    // until the frame is over.
    overlay->retain();
    overlay->autorelease();
    if (quitRequested_) {
        quitRequested_ = false;
        overlay->removeFromParent();
        // The session is handed on through a local. With the member null, a late pause click or
        // leaveShop returns early instead of acting on a run that has been left.
        GameState* state = gameState_;
        gameState_ = nullptr;
        stopSounds();
        openMap(state);
    } else if (resumeRequested_) {
        resumeRequested_ = false;
        overlay->removeFromParent();
        scheduleFrames();
    } else {
        // The exit timeline ended without a request, so the overlay is put back and the run stays
        // paused.
        pauseOverlay_ = overlay;
    }
}

// ---------------------------------------------------------------------------
// Where a run leads

void PlayLayer::openResults(GameState* state, engine::Texture2D* snapshot, const engine::Rect& rect) {
    RunScreens::openResults(state, snapshot, rect);
}

void PlayLayer::openMap(GameState* state) { RunScreens::openMap(state); }

void PlayLayer::leaveShop() {
    if (!gameState_) return;
    GameState* state = gameState_;
    // Clearing the session first makes a second call do nothing.
    gameState_ = nullptr;
    stopSounds();
    RunScreens::openPrePlay(state);
}

// ---------------------------------------------------------------------------
// HUD node kinds

void PlayLayer::setText(Node* label, const std::string& text) { PlayLayerHud::setText(label, text); }
void PlayLayer::stopEffect(Node* effect) { PlayLayerHud::stopEffect(effect); }
void PlayLayer::restartEffect(Node* effect) { PlayLayerHud::restartEffect(effect); }
bool PlayLayer::isEffectActive(Node* effect) { return PlayLayerHud::isEffectActive(effect); }
void PlayLayer::setEffectTotalParticles(Node* effect, int total) { PlayLayerHud::setTotalParticles(effect, total); }

void PlayLayer::setHealthBar(float percent) {
    // The value is kept beside the node so getHealthBarPercentage can answer without reading the
    // bar.
    healthBarPercent_ = percent;
    PlayLayerHud::setBarPercentage(healthBar_, percent);
}
