#pragma once
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "run/TerrainListener.h"
#include "engine/input/Accelerometer.h"
#include "engine/input/TouchDelegate.h"
#include "shell/ScreenLayer.h"

class b2Body;
class b2WheelJoint;
class b2World;
class GameState;
class InfiniteParallaxLayer;
class PauseLayer;
class Terrain;

namespace engine {
class Texture2D;
}
namespace levelkit {
class LevelLoader;
}

// The driving screen: one run of one truck at one location. It owns the run's
// Box2D world, the truck's level and the terrain; every frame it steps the world
// with a fixed step, applies the controls, scrolls the camera, the ground and
// the background, and moves the police car. Contacts pay for cargo at fences,
// cost health on hard landings and end the run when the police car arrives.
class PlayLayerHud;

class PlayLayer : public ScreenLayer,
                  public TerrainListener,
                  public engine::StandardTouchDelegate,
                  public engine::AccelerometerDelegate {
public:
    std::string firstFocus() const override { return "clickedPause"; }
    // Collision tags of the driving screen.
    static constexpr int kTagTruck = 1;
    static constexpr int kTagGround = 3;
    static constexpr int kTagCargo = 4;
    static constexpr int kTagFence = 5;
    static constexpr int kTagRearWheel = 6;
    static constexpr int kTagFrontWheel = 7;
    static constexpr int kTagLostCargo = 8;
    static constexpr int kTagNewCargo = 10;
    static constexpr int kTagCop = 14;
    static constexpr int kTagOutOfPlay = -1;

    static constexpr float kPhysicsStep = 0.03f;
    static constexpr float kCameraRatio = 0.3f;
    static constexpr int kCargoPoolSize = 20;
    static constexpr int kFencePoolSize = 3;
    // Where pooled sprites wait out of sight.
    static constexpr float kParkedCargo = -1000.0f;
    static constexpr float kParkedFenceY = -1000.0f;

    // Built from "PlayLayer.ccbi"; retained once, released when it leaves the stage.
    static PlayLayer* createLayer(engine::Node* owner = nullptr);
    // A bare screen with no designer file (bound nodes stay null); for tools.
    static PlayLayer* create();
    // The driving screen of the running scene, or null when none is on the stage.
    static PlayLayer* running();
    ~PlayLayer() override;

    // Builds the run from the session (the screen does not own the state).
    bool loadLevel(GameState* state);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // Input.
    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches) override;
    void onTouchesCancelled(const std::vector<engine::Touch*>& touches) override { onTouchesEnded(touches); }
    void didAccelerate(const engine::Acceleration& acceleration) override;

    // Terrain requests.
    void addNewCargo(const engine::Vec2& point) override;
    void addCheckpoint(const engine::Vec2& point) override;

    // Cargo.
    void addCargoToTruck(engine::Node* sprite);
    engine::Vec2 cargoDropPoint(float height);
    void resetCargo(engine::Node* node);
    void playClang();

    // Collision handlers (begin = true at the start of a contact, false at its end).
    void beginCollisionBetweenTruckAndGround(engine::Node* truck, engine::Node* ground, bool begin);
    void beginCollisionBetweenCargoAndGround(engine::Node* cargo, engine::Node* ground, bool begin);
    void beginCollisionBetweenTruckAndNewCargo(engine::Node* truck, engine::Node* cargo, bool begin);
    void beginCollisionBetweenTruckAndLevelEnd(engine::Node* truck, engine::Node* fence, bool begin);
    void beginCollisionBetweenTruckAndCop(engine::Node* truck, engine::Node* cop, bool begin);

    // Police, damage, run end.
    void updateCopPosition(float dx);
    // Before the first checkpoint: a truck that lies on its roof for kRoofSeconds,
    // or gets no further for kStallSeconds, starts the chase, so the police ends a
    // run that would otherwise never end and the run's coins are banked as at any end.
    void watchForStall();
    static constexpr float kRoofSeconds = 3.0f;
    static constexpr float kStallSeconds = 5.0f;
    static constexpr float kProgressPoints = 30.0f;  // further than this counts as getting on
    static constexpr float kRoofDegrees = 135.0f;    // turned past this the truck lies on its roof
    void updateHealth();
    void highlightDamage();
    void showGameOver();
    void showGameOverScreen();
    void stopSounds();

    // Power-ups and pause.
    void updateCheatButtons();
    void clickedNitrous();
    // How far up the truck jumps with a nitrous step of `step` points (see there).
    float nitrousLift(float step);
    void clickedDoubler();
    void clickedWrench();
    void onClickedPause();
    void onClickedResume();
    void onClickedQuit();
    // The way back from the shop before the run: the session goes back to the
    // pre-play screen, nothing driven, nothing settled.
    void leaveShop();
    // A timeline of the screen's files (its own or the pause overlay's) completed.
    void completedAnimationSequenceNamed(const std::string& name);

    // The designer file's member binding; true for the names this screen knows.
    // assignMember takes any node; bindMember (the reader's path) checks its kind.
    bool assignMember(const std::string& name, engine::Node* node);
    bool bindMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::MenuHandler bindMenuSelector(engine::Ref* target, const std::string& name) override;
    void timelineCompleted(const std::string& name) override;

    // Pure rules of a run, shared with tools and tests.
    static double healthFactor(float health);
    static float milesFor(float dxPoints, float pointsPerMeter);
    static std::string formatDistance(float miles);
    static std::string formatHealth(float health);
    static int cargoValue(const std::string& uniqueName);
    static float copAngleForNormal(float nx, float ny);

    // Read access for the host, tools and tests.
    GameState* getGameState() const { return gameState_; }
    b2World* getWorld() const { return world_; }
    // How long the last frame's b2World::Step took, in microseconds.
    double getLastStepMicroseconds() const { return lastStepMicroseconds_; }
    Terrain* getTerrain() const { return terrain_; }
    levelkit::LevelLoader* getLevelLoader() const { return levelLoader_.get(); }
    engine::Node* getTruckBody() const { return truckBody_; }
    engine::Node* getFrontWheel() const { return frontWheel_; }
    engine::Node* getRearWheel() const { return rearWheel_; }
    engine::Node* getCopSprite() const { return copSprite_; }
    engine::Node* getSirenLight() const { return sirenLight_; }
    engine::Node* getGhost() const { return ghostTruck_; }
    engine::Node* getGhostSmoke() const { return ghostSmoke_; }
    engine::Node* getRecordFlag() const { return recordFlag_; }
    engine::Node* getMember(const std::string& name) const;
    PauseLayer* getPauseOverlay() const { return pauseOverlay_; }
    b2Body* bodyOf(const engine::Node* sprite) const;
    std::vector<engine::Node*> spritesWithTag(int tag) const;
    float pointsPerMeter() const;
    float getCameraX() const { return cameraX_; }
    int getRunCoinCounter() const { return runCoinCounter_; }
    int getCoinMultiplier() const { return coinMultiplier_; }
    bool isStarted() const { return started_; }
    bool isChaseOn() const { return chaseOn_; }
    bool isFrontOnGround() const { return frontOnGround_; }
    bool isRearOnGround() const { return rearOnGround_; }
    bool isFrameUpdateScheduled() const { return frameScheduled_; }
    unsigned getSirenSoundId() const { return sirenSoundId_; }
    unsigned getBellSoundId() const { return bellSoundId_; }
    const std::vector<engine::Node*>& getCargoPool() const { return cargoPool_; }
    const std::vector<engine::Node*>& getFencePool() const { return fencePool_; }
    const std::vector<engine::Node*>& getLostCargo() const { return lostCargo_; }
    float getHealthBarPercentage() const { return healthBarPercent_; }
    engine::Texture2D* getSnapshot() const { return snapshot_; }
    // How many times the coins of a run were banked (0 or 1).
    int getCoinsBankedCount() const { return coinsBanked_; }

    // Where a finished run and a quit lead. Replaced by the results and map
    // screens once they exist; until then they log and show an empty scene.
    static void openResults(GameState* state, engine::Texture2D* snapshot, const engine::Rect& rect);
    static void openMap(GameState* state);

protected:
    friend class PlayLayerHud;
    friend class ScreenLayerLoader<PlayLayer>;
    PlayLayer();

private:
    // Rules shared by the files the driving screen is split into.
    static constexpr float kMetersToMiles = 0.000621371f;
    static constexpr float kRoadScale = 10.0f;
    static constexpr float kBrakeTorque = 0.5f;
    static constexpr int kDoublerPulseTag = 0x0D0B;
    static float widthOf(const engine::Node* node);
    static float heightOf(const engine::Node* node);

    // A spare waiting in its pool (off the road, not in play).
    static bool isParked(const std::vector<engine::Node*>& pool, const engine::Node* sprite);
    void scheduleFrames();
    void unscheduleFrames();
    void registerHandlers();
    engine::Node* createSprite(const std::string& name, const std::string& sheet, engine::Node* parent, int tag);
    std::string uniqueNameOf(const engine::Node* sprite) const;
    void prepareSprite(engine::Node* sprite);
    void setSpritePosition(engine::Node* sprite, const engine::Vec2& point);
    void setDepth(engine::Node* sprite, int depth);
    void makeStatic(engine::Node* sprite, bool isStatic);
    void makeSensor(engine::Node* sprite, bool sensor);
    void setFilter(engine::Node* sprite, unsigned category, unsigned mask);
    void setMask(engine::Node* sprite, unsigned mask);
    void driveJoints(float speed, float torque, bool enabled);
    // Drives both motors forward (1) or backward (-1), as a press on that pedal does.
    void pressPedal(int direction);
    // Forgets the pedal a touch holds; false when it held none.
    bool forgetPedalTouch(int touchId);
    void applyDamage();
    void endNitrous();
    void burnNitrous(float dt);
    void moveCamera(float dx, float dt);
    bool wheelTouchesGround(engine::Node* wheel) const;
    float truckMass() const;
    // The world's pull as a share of the standard 9.81.
    float gravityScale() const;
    float windowWidth() const;
    float windowHeight() const;
    void startLoop(unsigned& id, const char* sound);
    void stopLoop(unsigned& id);
    void tearDown();

    // Small wrappers over the HUD's node kinds, so the rules above read plainly.
    static void setText(engine::Node* label, const std::string& text);
    static void stopEffect(engine::Node* effect);
    static void restartEffect(engine::Node* effect);
    static bool isEffectActive(engine::Node* effect);
    static void setEffectTotalParticles(engine::Node* effect, int total);
    void setHealthBar(float percent);

    // Session and physics.
    GameState* gameState_ = nullptr;
    b2World* world_ = nullptr;
    std::unique_ptr<levelkit::LevelLoader> levelLoader_;
    Terrain* terrain_ = nullptr;
    InfiniteParallaxLayer* background_ = nullptr;
    std::vector<engine::Node*> sprites_;  // every sprite with a body the run knows of

    // Level sprites.
    engine::Node* truckBody_ = nullptr;
    engine::Node* rearWheel_ = nullptr;
    engine::Node* frontWheel_ = nullptr;
    b2WheelJoint* frontJoint_ = nullptr;
    b2WheelJoint* rearJoint_ = nullptr;
    engine::Node* copSprite_ = nullptr;
    engine::Node* sirenLight_ = nullptr;
    engine::Node* mainLayer_ = nullptr;

    // Effects.
    engine::Node* truckSmoke_ = nullptr;
    engine::Node* boostSmoke_ = nullptr;
    engine::Node* checkpointExplosion_ = nullptr;
    engine::Node* nitrousSmoke_ = nullptr;
    engine::Node* activeNitrousSmoke_ = nullptr;
    engine::Node* ghostSmoke_ = nullptr;

    // Bound nodes.
    engine::Node* coinParticles_ = nullptr;
    engine::Node* backgroundLayer_ = nullptr;
    engine::Node* playLayer_ = nullptr;
    engine::Node* controlLayer_ = nullptr;
    engine::Node* hudLayer_ = nullptr;
    engine::Node* decelBtn_ = nullptr;
    engine::Node* accelBtn_ = nullptr;
    engine::Node* doublerBtn_ = nullptr;
    engine::Node* wrenchBtn_ = nullptr;
    engine::Node* nitrousBtn_ = nullptr;
    engine::Node* sirenSprite_ = nullptr;
    engine::Node* healthBack_ = nullptr;
    engine::Node* healthLabel_ = nullptr;
    engine::Node* wrenchLabel_ = nullptr;
    engine::Node* nitrousLabel_ = nullptr;
    engine::Node* doublerLabel_ = nullptr;
    engine::Node* ghostTruck_ = nullptr;
    engine::Node* recordFlag_ = nullptr;
    engine::Node* moneyLabel_ = nullptr;
    engine::Node* distanceLabel_ = nullptr;
    engine::Node* healthBar_ = nullptr;
    float healthBarPercent_ = 0;

    // Cargo and fences.
    std::vector<engine::Node*> lostCargo_;
    std::vector<engine::Node*> pendingCargo_;
    std::vector<engine::Node*> cargoPool_;
    std::vector<engine::Node*> fencePool_;
    engine::Node* crashedFence_ = nullptr;

    // Run state.
    int coinMultiplier_ = 1;
    int runCoinCounter_ = 0;
    bool started_ = false;
    bool chaseOn_ = false;
    // The stall watch before the first checkpoint: the furthest x reached and when,
    // and when the truck was last the right way up (run time).
    bool stallWatched_ = false;
    float bestX_ = 0;
    float progressTime_ = 0;
    float uprightTime_ = 0;
    // Ground contacts of each truck body, and the bodies that have left the ground
    // (none at the start: the truck is set down onto the road).
    std::map<const engine::Node*, int> groundContacts_;
    std::set<const engine::Node*> airborne_;
    std::set<const engine::Node*> onRelaidGround_;  // on the ground when it was laid anew
    bool frontOnGround_ = false;
    bool rearOnGround_ = false;
    float lastDamageTime_ = 0;
    float lastTiltTime_ = 0;
    std::optional<float> pendingTilt_;
    float ghostDistance_ = 0;
    float ghostTime_ = 0;
    float cameraX_ = 0;
    unsigned idleSoundId_ = 0;
    unsigned revSoundId_ = 0;
    unsigned sirenSoundId_ = 0;
    unsigned bellSoundId_ = 0;
    bool frameScheduled_ = false;
    int coinsBanked_ = 0;
    engine::Texture2D* snapshot_ = nullptr;

    // Pause.
    PauseLayer* pauseOverlay_ = nullptr;
    bool quitRequested_ = false;
    bool resumeRequested_ = false;

    bool retainedByCreate_ = false;
    bool touchesOn_ = false;
    double lastStepMicroseconds_ = 0;
    // The pedals held down: (touch id, direction), in the order they were pressed.
    std::vector<std::pair<int, int>> pedalTouches_;
    float shownMiles_ = -1;  // the distance the HUD shows, as printed
};
