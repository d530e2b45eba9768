// Level assembly: the world, terrain, truck, cargo, fences and police car a run
// starts with, and taking them down again.
#include "run/PlayLayer.h"

#include <box2d/box2d.h>

#include "engine/analytics/Analytics.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Director.h"
#include "levelkit/LevelLoader.h"
#include "levelkit/LevelSprite.h"
#include "run/InfiniteParallaxLayer.h"
#include "run/PlayLayerHud.h"
#include "run/PrePlayBuyLayer.h"
#include "run/Terrain.h"
#include "shell/GameState.h"
#include "shell/StoredSettings.h"

using engine::Node;
using engine::Vec2;

namespace {

// Box2D lets two fixtures collide only when each one's mask holds a bit of the other's category.
// Against cargo (category 0x0004, mask 0x0017 in PlayLayerCargo.cpp) the truck body passes both
// ways: 0x0005 & 0x0004 = 0x0004 and 0x0017 & 0x0016 = 0x0016.
constexpr uint16 kTruckCategory = 0x0016, kTruckMask = 0x0005;
// Mask 0x0001 shares no bit with the cargo category 0x0004, so barrels never touch the rear wheel.
// The front wheel's 0x0005 does let them touch. Neither wheel collides with the truck body, whose
// mask 0x0005 lacks the wheels' 0x0002.
constexpr uint16 kRearWheelCategory = 0x0002, kRearWheelMask = 0x0001;
constexpr uint16 kFrontWheelCategory = 0x0002, kFrontWheelMask = 0x0005;

} // namespace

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
        // The member keeps a reference of its own, besides the one the parent takes in addChild.
        playLayer_->retain();
        addChild(playLayer_, 0);
    }

    // 2. World.
    delete world_;
    // Location 5 pulls about a fifth as hard (2.0 / 9.81 = 0.20). The coasting torque in
    // moveCamera is multiplied by gravityScale() to match, so a new gravity value has to suit both
    // places.
    const float gravity = state->location == 5 ? -2.0f : -9.81f;
    world_ = new b2World(b2Vec2(0, gravity));
    world_->SetAllowSleeping(true);
    // Keeps fast bodies from passing through thin static shapes, such as the edges the ground is
    // made of, within one step.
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
    // Truck 3, for example, reads "truck3.plhs". A failed load does not end the assembly: the
    // steps that need the loader test for it, and the missing truck body shows in the return
    // value.
    const std::string levelPath = engine::FileUtils::shared().fullPathForFilename(levelName);
    levelLoader_ = levelkit::LevelLoader::loadFile(levelPath);
    if (!levelLoader_) engine::logWarning("PlayLayer: the level \"%s\" could not be loaded", levelName.c_str());

    // 5. Terrain.
    terrain_ = Terrain::create(world_);
    if (terrain_) {
        terrain_->retain();
        terrain_->setAnchorPoint(Vec2(0, 0));
        terrain_->setPosition(Vec2(0, 0));
        // The same scale with which update turns body positions into sprite positions. With
        // another value the drawn road and the bodies on it would drift apart.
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
        // Effects wait stopped until play restarts them: pressPedal does so for the truck smoke,
        // and update for the explosion at a crashed fence.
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
            // A barrel that can't be made just leaves a smaller pool. addNewCargo places nothing
            // once the pool is empty.
            if (!barrel) break;
            prepareSprite(barrel);
            setDepth(barrel, 1);
            // One draw per barrel, shared by all its fixtures: a draw of 3 gives 1 + 3 / 5 = 1.6,
            // so that barrel is bouncier, rougher and denser by the same factor.
            const float f = 1.0f + static_cast<float>(engine::Random::shared().nextBelow(5)) / 5.0f;
            if (b2Body* body = bodyOf(barrel)) {
                for (b2Fixture* fx = body->GetFixtureList(); fx; fx = fx->GetNext()) {
                    fx->SetRestitution(fx->GetRestitution() * f);
                    fx->SetFriction(fx->GetFriction() * f);
                    fx->SetDensity(fx->GetDensity() * f);
                }
                // Box2D does not recompute a body's mass when a fixture's density changes; without
                // this call the barrel would keep its old weight.
                body->ResetMassData();
            }
            // update recycles loose barrels only when their x is greater than kParkedCargo, so one
            // standing exactly here is left alone.
            setSpritePosition(barrel, Vec2(kParkedCargo, kParkedCargo));
            // Static, so gravity can't carry the spare away; a sensor, so it reports contacts
            // without pushing anything. addCargoToTruck undoes both when the barrel lands on the
            // bed.
            makeStatic(barrel, true);
            makeSensor(barrel, true);
            barrel->setVisible(false);
            // Being in this list is what marks a barrel as parked: isParked searches it before a
            // contact may load the barrel. A barrel must leave the list when it is placed on the
            // road, as addNewCargo sees to.
            cargoPool_.push_back(barrel);
        }
        // 9. Fence pool.
        for (int i = 0; i < kFencePoolSize; ++i) {
            Node* fence = createSprite("checkpointFence", "Checkpoint", nullptr, kTagFence);
            if (!fence) break;
            prepareSprite(fence);
            setDepth(fence, 1);
            setSpritePosition(fence, Vec2(0, kParkedFenceY));
            // addCheckpoint moves and shows the fence but leaves it a static sensor, so the truck
            // drives through it and only the contact handler reacts.
            makeStatic(fence, true);
            makeSensor(fence, true);
            // Hidden while it waits, as a spare barrel is: a parked fence lies
            // beside the frame, and the drawing skips it instead of placing it.
            fence->setVisible(false);
            fencePool_.push_back(fence);
        }
    }

    // 11. Truck body (found before the terrain asks for cargo, so drops work).
    std::vector<Node*> bodies = spritesWithTag(kTagTruck);
    // If several sprites carry the tag, the last one is taken.
    truckBody_ = bodies.empty() ? nullptr : bodies.back();
    if (truckBody_) {
        setDepth(truckBody_, 5);
        if (b2Body* body = bodyOf(truckBody_)) {
            // Replaces the density from the level file with the session's value. This has to
            // happen before the joints are made, because their springs are computed from the
            // masses.
            for (b2Fixture* fx = body->GetFixtureList(); fx; fx = fx->GetNext()) fx->SetDensity(state->bodyDensity);
            body->ResetMassData();
        }
        setFilter(truckBody_, kTruckCategory, kTruckMask);
        // Zero point of the run's distance: update measures miles from here and clamps them at
        // zero when the truck rolls back behind it.
        state->startX = truckBody_->getPositionX();
    } else {
        engine::logWarning("PlayLayer: the level \"%s\" has no truck body (tag 1)", levelName.c_str());
    }

    // 12. Wheels.
    auto findWheel = [&](const char* name, int tag) -> Node* {
        // The unique name wins; the tag is the fallback for a level that doesn't name its wheels.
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
                // Wheel density follows body density: a body of 2.0 with a factor of 0.5 gives
                // wheels of 1.0, so a heavier truck gets heavier wheels too.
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
        // A missing chassis or wheel leaves that joint null, and the other wheel can still get its
        // own.
        if (!chassis || !wheelBody) return nullptr;
        b2WheelJointDef def;
        // Anchored at the wheel's centre with a vertical axis: the wheel spins freely there and
        // its suspension travels up and down.
        def.Initialize(chassis, wheelBody, wheelBody->GetPosition(), b2Vec2(0, 1));
        // A running motor with speed 0 resists rolling, up to the maximum torque, until pressPedal
        // gives it a speed. Forward is negative there, since Box2D counts counterclockwise as
        // positive.
        def.enableMotor = true;
        def.motorSpeed = 0;
        def.maxMotorTorque = state->maxMotorTorque;
        // Turns a 4 Hz spring and the damping ratio into stiffness and damping for the masses of
        // these two bodies. Changing a density afterwards would leave the suspension tuned for the
        // old weight.
        b2LinearStiffness(def.stiffness, def.damping, 4.0f, state->dampingRatio, chassis, wheelBody);
        return static_cast<b2WheelJoint*>(world_->CreateJoint(&def));
    };
    frontJoint_ = makeJoint(frontWheel_);
    rearJoint_ = makeJoint(rearWheel_);

    // 10. Terrain wiring; the first chunk asks for its fence and barrels now.
    if (terrain_) {
        // Runs after steps 8 and 9 because addNewCargo and addCheckpoint silently return on an
        // empty pool; wired earlier, the first stretch of road would lack its barrels and fence.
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
    // The chase position is kept in copX, in points like truckX, and not read from the sprite
    // parked above. With a truck at 200, a factor of -5 and a unit of 100, it starts at -300; a
    // checkpoint passed at 200 would then pull it up to 200 - 3 * 100 = -100.
    state->copX = truckX + state->copStartFactor * state->copUnit;

    // 16. Siren light, where the designer put its placeholder.
    Vec2 sirenPosition(windowWidth() / 2, windowHeight() - 20);
    int sirenDepth = 0;
    if (sirenSprite_) {
        // Position and depth are read first, since the placeholder may be freed once it is removed
        // and released.
        sirenPosition = sirenSprite_->getPosition();
        sirenDepth = sirenSprite_->getLocalZOrder();
        sirenSprite_->removeFromParent();
        sirenSprite_->release();
        sirenSprite_ = nullptr;
    }
    if (levelLoader_) {
        // Parented to the screen and not to playLayer_, so the light stays put while the camera
        // moves the run.
        sirenLight_ = createSprite("siren1", "Elements", this, kTagOutOfPlay);
        if (sirenLight_) {
            // Balanced by the release in tearDown.
            sirenLight_->retain();
            // A light on the screen is no physics object.
            if (auto* light = levelkit::LevelSprite::fromNode(sirenLight_)) light->removeBody();
            // With its body removed, update no longer copies a physics position over this one.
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
    // False means there is no truck to drive, though the rest of the screen may have been built
    // and its frames are already scheduled.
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
    // The police catches the truck by any part of it: a high chassis lets the car
    // in under the body, but not past the wheels.
    for (int part : {kTagTruck, kTagFrontWheel, kTagRearWheel})
        levelLoader_->registerContactHandler(part, kTagCop, route(&PlayLayer::beginCollisionBetweenTruckAndCop));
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
    // Tells tearDown that there are delegates to remove.
    touchesOn_ = true;
    // Health carries over from the settings store instead of starting full with each run; the
    // fallback serves when nothing is stored.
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
        // Cleared before the release, which may be the last use of this object, and so that a
        // second exit can't release twice.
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
    // The sounds behind these ids have just been stopped, so no later stopLoop should be handed a
    // stale id.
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
    // The lists hold plain pointers; clearing them frees no sprite, it only forgets them.
    lostCargo_.clear();
    pendingCargo_.clear();
    cargoPool_.clear();
    fencePool_.clear();
    crashedFence_ = nullptr;
    // From here on update and the touch handlers return early, as they test this pointer before
    // driving anything.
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
    // Box2D destroys a joint together with either of its bodies, so these pointers must not
    // outlive the physics.
    frontJoint_ = rearJoint_ = nullptr;
}
