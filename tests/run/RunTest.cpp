// Real runs on a flat test terrain: a truck level file read by the level runtime
// into a real Box2D world, driven through touches and frames.
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include <box2d/box2d.h>

#include "progress/DBUtil.h"
#include "shell/GameState.h"
#include "run/PlayLayer.h"
#include "run/RunScreens.h"
#include "run/Terrain.h"
#include "RunTest.h"
#include "shell/StoredSettings.h"
#include "engine/core/Random.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "levelkit/LevelSprite.h"

using engine::Vec2;

namespace {

TEST_F(RunTest, PureRules) {
    EXPECT_DOUBLE_EQ(PlayLayer::healthFactor(100), 1.0);
    EXPECT_DOUBLE_EQ(PlayLayer::healthFactor(0), 0.75);
    EXPECT_EQ(PlayLayer::formatDistance(0), "  0.0");
    EXPECT_EQ(PlayLayer::formatDistance(12.345f), " 12.3");
    EXPECT_EQ(PlayLayer::formatHealth(99.5f), "99.5%");
    EXPECT_EQ(PlayLayer::formatHealth(100), "100%");
    EXPECT_EQ(PlayLayer::cargoValue("JUG"), 5);
    EXPECT_EQ(PlayLayer::cargoValue("barrel"), 10);
    EXPECT_FLOAT_EQ(PlayLayer::copAngleForNormal(0, 1), 0);
    EXPECT_NEAR(PlayLayer::copAngleForNormal(-1, 1), 45, 1e-3);
    EXPECT_NEAR(PlayLayer::copAngleForNormal(1, 1), -45, 1e-3);
    // 32 points to a meter, a meter counts ten of road.
    EXPECT_NEAR(PlayLayer::milesFor(3200.7f, 32), 100 * 0.000621371f * 10, 1e-5);
}

TEST_F(RunTest, AssemblyBuildsTruckPoolsAndCop) {
    startRun();
    ASSERT_NE(layer->getTruckBody(), nullptr);
    ASSERT_NE(layer->getFrontWheel(), nullptr);
    ASSERT_NE(layer->getRearWheel(), nullptr);
    EXPECT_NE(layer->getCopSprite(), nullptr);
    EXPECT_EQ(layer->spritesWithTag(PlayLayer::kTagFence).size(), 3u);
    // Before the first forward press the police car sits 1200 points behind.
    EXPECT_NEAR(state->copX, state->startX - 1200, 1);
    // The wheel joints carry the truck's derived torque.
    EXPECT_FLOAT_EQ(state->maxMotorTorque, 5.8f);
}

TEST_F(RunTest, GravityIsLowAtLocationFive) {
    startRun(5);
    EXPECT_FLOAT_EQ(layer->getWorld()->GetGravity().y, -2.0f);
}

TEST_F(RunTest, HoldingForwardDrivesAndStartsTheClock) {
    startRun();
    stepFrames(30);
    const float x0 = truckX();
    const float cop0 = state->copX;
    EXPECT_FALSE(layer->isStarted());
    EXPECT_FLOAT_EQ(state->elapsed, 0);
    press("accelBtn");
    stepFrames(120);
    EXPECT_TRUE(layer->isStarted());
    EXPECT_GT(truckX(), x0 + 50);
    EXPECT_NEAR(state->elapsed, 2.0f, 0.05f);
    EXPECT_GT(state->distance, 0);
    // Before the first fence the police car keeps its distance.
    EXPECT_NEAR(state->copX - cop0, truckX() - x0, 20);
}

TEST_F(RunTest, ReverseFirstDrivesBackWithoutTheClock) {
    startRun();
    stepFrames(30);
    const float x0 = truckX();
    const float cop0 = state->copX;
    press("decelBtn");
    stepFrames(120);
    EXPECT_LT(truckX(), x0 - 20);
    EXPECT_FLOAT_EQ(state->elapsed, 0);
    EXPECT_EQ(state->direction, -1);
    EXPECT_FLOAT_EQ(state->copX, cop0);
}

TEST_F(RunTest, CheckpointPaysForTheLoadAndSpeedsThePolice) {
    startRun();
    press("accelBtn");
    const auto load = driveToFirstFence();
    ASSERT_EQ(state->checkpointsPassed, 1);
    EXPECT_EQ(layer->getRunCoinCounter(), load.first);
    EXPECT_EQ(state->cargoDelivered, load.second);
    // The truck starts with two barrels and a jug, and picks up roadside barrels.
    EXPECT_GE(load.second, 3);
    EXPECT_EQ((load.first - 5) % 10, 0);
    EXPECT_FLOAT_EQ(state->health, 99.5f);
    EXPECT_NEAR(state->copSpeed, 4 * 1.1f, 1e-4);
    EXPECT_TRUE(layer->isChaseOn());
    // The police car was pulled up to 1440 points behind.
    EXPECT_GE(state->copX, truckX() - 1440 - 60);
    const auto& calls = audio().calls();
    EXPECT_GE(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.find("checkpointcrash.mp3") != std::string::npos; }),
              1);
    // One clang every 0.1 s per piece.
    stepFrames(60);
    EXPECT_EQ(std::count_if(audio().calls().begin(), audio().calls().end(),
                            [](const std::string& c) { return c.find("metal-clang.mp3") != std::string::npos; }),
              load.second);
}

TEST_F(RunTest, DoublerDoublesOneCheckpointOnly) {
    engine::SettingsStore::shared().setIntegerForKey(StoredSettings::kDoubler, 2);
    startRun();
    press("doublerBtn");
    release("doublerBtn");
    EXPECT_EQ(layer->getCoinMultiplier(), 2);
    EXPECT_EQ(storedInt(StoredSettings::kDoubler), 1);
    // A second doubler before the next fence is refused and costs nothing.
    press("doublerBtn", 2);
    release("doublerBtn", 2);
    EXPECT_EQ(storedInt(StoredSettings::kDoubler), 1);
    EXPECT_TRUE(state->usedDoubler);
    press("accelBtn");
    const auto load = driveToFirstFence();
    ASSERT_EQ(state->checkpointsPassed, 1);
    EXPECT_EQ(layer->getRunCoinCounter(), 2 * load.first);
    EXPECT_EQ(layer->getCoinMultiplier(), 1);
    EXPECT_EQ(layer->getBellSoundId(), 0u);
}

TEST_F(RunTest, WrenchAtFullHealthIsStillSpent) {
    engine::SettingsStore::shared().setIntegerForKey(StoredSettings::kWrenchs, 1);
    startRun();
    press("wrenchBtn");
    EXPECT_EQ(storedInt(StoredSettings::kWrenchs), 0);
    EXPECT_FLOAT_EQ(state->health, 100);
    EXPECT_TRUE(state->usedWrench);
    press("wrenchBtn", 2);
    EXPECT_EQ(storedInt(StoredSettings::kWrenchs), 0);
}

TEST_F(RunTest, NitrousCarriesTheTruckForTwoSeconds) {
    engine::SettingsStore::shared().setIntegerForKey(StoredSettings::kNitrous, 1);
    startRun();
    stepFrames(30);
    const float x0 = truckX();
    press("nitrousBtn");
    release("nitrousBtn");
    EXPECT_TRUE(state->nitrousActive);
    EXPECT_EQ(storedInt(StoredSettings::kNitrous), 0);
    EXPECT_TRUE(state->usedNitrous);
    EXPECT_NE(soundCount("rocket.mp3"), 0);
    stepFrames(30);
    // Ten points forward a frame on top of what the wheels do.
    EXPECT_GT(truckX(), x0 + 30 * 10 - 40);
    // Lifting a finger while it burns changes nothing.
    release("accelBtn", 3);
    EXPECT_TRUE(state->accelerating);
    EXPECT_NEAR(state->nitrousTime, 2.0f - 30.0f / 60, 1e-3);
    stepFrames(100);
    EXPECT_FALSE(state->nitrousActive);
    EXPECT_FALSE(state->accelerating);
    EXPECT_FLOAT_EQ(state->nitrousTime, 0);
    // With none left, another press does nothing.
    press("nitrousBtn", 2);
    EXPECT_FALSE(state->nitrousActive);
}

TEST_F(RunTest, GroundHitAtPointFourLeavesZeroAndTheNextFrameEndsTheRun) {
    engine::SettingsStore::shared().setFloatForKey(StoredSettings::kHealth, 0.4f);
    startRun();
    EXPECT_FLOAT_EQ(state->health, 0.4f);
    // A hard landing: the body left the ground and hits it again half a second later.
    layer->beginCollisionBetweenTruckAndGround(layer->getTruckBody(), nullptr, false);
    state->elapsed = 1;
    layer->beginCollisionBetweenTruckAndGround(layer->getTruckBody(), nullptr, true);
    EXPECT_FLOAT_EQ(state->health, 0);
    EXPECT_FLOAT_EQ(engine::SettingsStore::shared().getFloatForKey(StoredSettings::kHealth, -1), 0);
    EXPECT_FALSE(state->gameOver);
    stepFrames(1);
    EXPECT_TRUE(state->gameOver);
    EXPECT_FALSE(layer->isFrameUpdateScheduled());
    EXPECT_FALSE(state->caughtByCop);
    stepFrames(70);
    EXPECT_EQ(resultsOpened, 1);
}

TEST_F(RunTest, LeavingTheStageStopsTheTouchesAndTilt) {
    startRun();
    auto& touches = engine::Director::shared().getTouchDispatcher();
    const auto* delegate = static_cast<engine::StandardTouchDelegate*>(layer);
    EXPECT_TRUE(touches.hasDelegate(delegate));
    layer->retain();
    layer->removeFromParent();
    // A touch after the screen has gone reaches nothing of it.
    EXPECT_FALSE(touches.hasDelegate(delegate));
    layer->release();
    layer = nullptr;
    touches.touchBegan(1, Vec2(440, 40));
    touches.touchEnded(1, Vec2(440, 40));
}

TEST_F(RunTest, CaughtAndWreckedInOneFrameBanksTheCoinsOnce) {
    engine::SettingsStore::shared().setIntegerForKey(StoredSettings::kCoins, 7);
    engine::SettingsStore::shared().setFloatForKey(StoredSettings::kHealth, 1.0f);
    startRun();
    fenceAhead(120);
    press("accelBtn");
    ASSERT_GT(driveUntilCheckpoint(), 0);
    const int earned = layer->getRunCoinCounter();
    EXPECT_GT(earned, 0);
    EXPECT_FLOAT_EQ(state->health, 0.5f);
    // A hard landing takes the last half percent; before the frame that would
    // end the run, the police car is on the truck: both in one frame.
    layer->beginCollisionBetweenTruckAndGround(layer->getTruckBody(), nullptr, false);
    state->elapsed += 1;
    layer->beginCollisionBetweenTruckAndGround(layer->getTruckBody(), nullptr, true);
    EXPECT_FLOAT_EQ(state->health, 0);
    const float ratio = layer->pointsPerMeter();
    layer->bodyOf(layer->getCopSprite())
        ->SetTransform(layer->bodyOf(layer->getTruckBody())->GetPosition() - b2Vec2(20 / ratio, 0), 0);
    stepFrames(1);
    EXPECT_TRUE(state->gameOver);
    EXPECT_TRUE(state->caughtByCop);
    EXPECT_EQ(layer->getCoinsBankedCount(), 1);
    EXPECT_EQ(storedInt(StoredSettings::kCoins), 7 + earned);
    stepFrames(70);
    EXPECT_EQ(resultsOpened, 1);
    EXPECT_EQ(storedInt(StoredSettings::kCoins), 7 + earned);
}

// Coins banked at a run's end stop at the integer limit instead of wrapping round
// into a negative balance.
TEST_F(RunTest, CoinsBankedNearTheLimitStayAtTheLimit) {
    constexpr int kMost = std::numeric_limits<int>::max();
    engine::SettingsStore::shared().setIntegerForKey(StoredSettings::kCoins, kMost - 5);
    startRun();
    fenceAhead(120);
    press("accelBtn");
    ASSERT_GT(driveUntilCheckpoint(), 0);
    EXPECT_GT(layer->getRunCoinCounter(), 5);
    const float ratio = layer->pointsPerMeter();
    layer->bodyOf(layer->getCopSprite())
        ->SetTransform(layer->bodyOf(layer->getTruckBody())->GetPosition() - b2Vec2(20 / ratio, 0), 0);
    stepFrames(1);
    ASSERT_TRUE(state->gameOver);
    EXPECT_EQ(layer->getCoinsBankedCount(), 1);
    EXPECT_EQ(storedInt(StoredSettings::kCoins), kMost);
    engine::SettingsStore reopened;
    reopened.open(dataDir.file(engine::SettingsStore::kFileName));
    EXPECT_EQ(reopened.getIntegerForKey(StoredSettings::kCoins, 0), kMost);
}

TEST_F(RunTest, PoliceContactEndsTheRun) {
    startRun();
    layer->beginCollisionBetweenTruckAndCop(layer->getTruckBody(), layer->getCopSprite(), true);
    EXPECT_TRUE(state->gameOver);
    EXPECT_TRUE(state->caughtByCop);
    stepFrames(70);
    EXPECT_EQ(resultsOpened, 1);
    ASSERT_TRUE(finished);
    EXPECT_TRUE(finished->caughtByCop);
}
TEST_F(RunTest, CheckpointWithTwoBarrelsAndAJugPaysTwentyFiveAndClangsThrice) {
    startRun();
    const std::vector<engine::Node*> load = layer->spritesWithTag(PlayLayer::kTagCargo);
    ASSERT_EQ(load.size(), 3u);
    fenceAhead(120);
    press("accelBtn");
    ASSERT_GT(driveUntilCheckpoint(), 0);
    EXPECT_EQ(layer->getRunCoinCounter(), 25);
    EXPECT_EQ(state->cargoDelivered, 3);
    // The first clang at once, then one every 0.1 s: the crash frame's own
    // action tick counts, so 6 ticks of 1/60 s end in frames 5 and 11.
    std::vector<int> clangFrames;
    long heard = soundCount("metal-clang.mp3");
    if (heard) clangFrames.push_back(0);
    for (int frame = 1; frame <= 30; ++frame) {
        stepFrames(1);
        for (long now = soundCount("metal-clang.mp3"); heard < now; ++heard) clangFrames.push_back(frame);
    }
    EXPECT_EQ(clangFrames, (std::vector<int>{0, 5, 11}));
    // The delivered load faded out and went back to the pool, parked.
    stepFrames(40);
    const auto& pool = layer->getCargoPool();
    for (engine::Node* piece : load) {
        EXPECT_NE(std::find(pool.begin(), pool.end(), piece), pool.end());
        EXPECT_EQ(piece->getTag(), PlayLayer::kTagNewCargo);
        EXPECT_FALSE(piece->isVisible());
    }
}

TEST_F(RunTest, DoubledCheckpointPaysFiftyAndTheDoublerEnds) {
    engine::SettingsStore::shared().setIntegerForKey(StoredSettings::kDoubler, 1);
    startRun();
    press("doublerBtn");
    release("doublerBtn");
    // The last one: its label reads 0 and the button dims while the doubler stays on.
    EXPECT_EQ(layer->getCoinMultiplier(), 2);
    EXPECT_EQ(layer->getMember("doublerBtn")->getOpacity(), 50);
    EXPECT_NE(layer->getBellSoundId(), 0u);
    fenceAhead(120);
    press("accelBtn");
    ASSERT_GT(driveUntilCheckpoint(), 0);
    EXPECT_EQ(layer->getRunCoinCounter(), 50);
    EXPECT_EQ(layer->getCoinMultiplier(), 1);
    EXPECT_EQ(layer->getBellSoundId(), 0u);
}

TEST_F(RunTest, FenceTouchedByBodyAndBothWheelsInOneFramePaysOnce) {
    startRun();
    engine::Node* fence = fenceAhead(0);
    // The gate turned on its side across the whole truck: body, front and rear
    // wheel all begin to touch it in the same physics step.
    b2Body* gate = layer->bodyOf(fence);
    ASSERT_NE(gate, nullptr);
    const float ratio = layer->pointsPerMeter();
    gate->SetTransform(b2Vec2(truckX() / ratio, layer->getTruckBody()->getPositionY() / ratio), 1.5707963f);
    stepFrames(1);
    EXPECT_EQ(state->checkpointsPassed, 1);
    EXPECT_EQ(layer->getRunCoinCounter(), 25);
    EXPECT_FLOAT_EQ(state->health, 99.5f);
    EXPECT_EQ(soundCount("checkpointcrash.mp3"), 1);
    stepFrames(10);
    EXPECT_EQ(state->checkpointsPassed, 1);
}

TEST_F(RunTest, CheckpointWithoutCargoStillCountsHurtsAndSpeedsThePolice) {
    startRun();
    for (engine::Node* cargo : layer->spritesWithTag(PlayLayer::kTagCargo)) layer->resetCargo(cargo);
    fenceAhead(120);
    press("accelBtn");
    ASSERT_GT(driveUntilCheckpoint(), 0);
    EXPECT_EQ(layer->getRunCoinCounter(), 0);
    EXPECT_EQ(state->cargoDelivered, 0);
    EXPECT_FLOAT_EQ(state->health, 99.5f);
    EXPECT_FLOAT_EQ(engine::SettingsStore::shared().getFloatForKey(StoredSettings::kHealth, 0), 99.5f);
    EXPECT_NEAR(state->copSpeed, 4.4f, 1e-5);
    EXPECT_TRUE(layer->isChaseOn());
}

TEST_F(RunTest, PoliceJumpsUpToFourteenFortyBehindThenGainsItsSpeedEachFrame) {
    startRun();
    press("accelBtn");
    stepFrames(10);
    state->copX = truckX() - 3000;  // far behind, as after a slow start
    fenceAhead(120);
    ASSERT_GT(driveUntilCheckpoint(), 0);
    // Pulled up at the crash, then one frame of chase (the car is out of view).
    const float copAfterCrash = state->copX;
    EXPECT_NEAR(copAfterCrash, truckX() - 1440, 12);
    EXPECT_GE(copAfterCrash, truckX() - 1440 - 12);
    const float speed = state->copSpeed;
    const float before = state->copX;
    stepFrames(20);
    EXPECT_NEAR(state->copX - before, 20 * speed, 1e-2);
    // The far car is dark and silent.
    EXPECT_EQ(layer->getSirenSoundId(), 0u);
}

TEST_F(RunTest, PoliceThatCatchesUpEndsTheRunByContact) {
    startRun();
    press("accelBtn");
    stepFrames(10);
    release("accelBtn");
    fenceAhead(60);
    press("accelBtn");
    ASSERT_GT(driveUntilCheckpoint(), 0);
    release("accelBtn");
    stepFrames(60);
    state->copX = truckX() - 150;  // in view: the car drives on the ground to the truck
    for (int i = 0; i < 300 && !state->gameOver; ++i) stepFrames(1);
    EXPECT_TRUE(state->gameOver);
    EXPECT_TRUE(state->caughtByCop);
    EXPECT_GE(soundCount("siren.mp3"), 1);
    stepFrames(70);
    EXPECT_EQ(resultsOpened, 1);
}

TEST_F(RunTest, StandingStillBeforeTheFirstPressKeepsTheClockWaiting) {
    startRun();
    stepFrames(60);
    EXPECT_FALSE(layer->isStarted());
    EXPECT_FLOAT_EQ(state->elapsed, 0);
    EXPECT_NEAR(state->copX, state->startX - 1200, 5);
}

TEST_F(RunTest, SirenLightAndSoundFollowHowFarBehindThePoliceAre) {
    startRun();
    press("accelBtn");
    stepFrames(5);
    release("accelBtn");
    fenceAhead(60);
    press("accelBtn");
    ASSERT_GT(driveUntilCheckpoint(), 0);
    release("accelBtn");
    stepFrames(30);
    ASSERT_NE(layer->getSirenLight(), nullptr);
    const float w = engine::Director::shared().getWinSize().width;
    const struct {
        float behind;  // in window widths
        float scale;
        int opacity;
        bool siren;
    } cases[] = {{0.3f, 1.0f, 255, true}, {0.8f, 0.75f, 255, true}, {1.5f, 0.75f, 0, false}, {0.3f, 1.0f, 255, true}};
    for (const auto& c : cases) {
        state->copX = truckX() - c.behind * w;
        stepFrames(1);
        EXPECT_FLOAT_EQ(layer->getSirenLight()->getScale(), c.scale) << c.behind;
        EXPECT_EQ(layer->getSirenLight()->getOpacity(), c.opacity) << c.behind;
        EXPECT_EQ(layer->getSirenSoundId() != 0, c.siren) << c.behind;
    }
    // The car in view sits on the ground just behind the truck.
    EXPECT_LT(layer->getCopSprite()->getPositionX(), truckX());
    EXPECT_NEAR(layer->getCopSprite()->getPositionY(), 100 + layer->getCopSprite()->getContentSize().height / 2, 2);
}

TEST_F(RunTest, TiltPushesOnlyPastATwentiethAndAtMostEvery70Milliseconds) {
    const float none = spinAfterTilts({});
    const float small = spinAfterTilts({{0, 0.15}});
    const float half = spinAfterTilts({{0, 0.5}});
    const float hard = spinAfterTilts({{0, 0.9}});
    const float twice = spinAfterTilts({{0, 0.9}, {3, 0.9}});  // 0.05 s apart
    const float later = spinAfterTilts({{0, 0.9}, {6, 0.9}});  // 0.1 s apart
    // Only the later push is fresh at the reading; compare it with one push then.
    const float lastOnly = spinAfterTilts({{6, 0.9}});
    EXPECT_FLOAT_EQ(small, none);
    EXPECT_FLOAT_EQ(hard, half);  // clamped to 0.5
    EXPECT_FLOAT_EQ(twice, hard);  // the second came too soon
    EXPECT_NE(later, hard);        // the second counted
    const float backLast = spinAfterTilts({{6, -0.9}});
    // Right after the push: a tilt to the right turns the nose down (clockwise),
    // to the left up, by the same amount.
    EXPECT_LT(lastOnly, none - 0.5f);
    EXPECT_GT(backLast, none + 0.5f);
    EXPECT_NEAR(lastOnly - none, -(backLast - none), 0.1f);
}

TEST_F(RunTest, PooledBarrelsVaryByOneOfFiveFactors) {
    startRun();
    // The test sheet's barrel: density 0.5, friction 0.9.
    std::set<int> seen;
    int pooled = 0;
    for (engine::Node* barrel : layer->spritesWithTag(PlayLayer::kTagNewCargo)) {
        b2Fixture* fixture = layer->bodyOf(barrel)->GetFixtureList();
        const float f = fixture->GetDensity() / 0.5f;
        const int step = static_cast<int>(std::lround((f - 1.0f) * 5));
        EXPECT_NEAR(f, 1.0f + step / 5.0f, 1e-4);
        EXPECT_GE(step, 0);
        EXPECT_LE(step, 4);
        EXPECT_NEAR(fixture->GetFriction(), 0.9f * f, 1e-4);
        seen.insert(step);
        ++pooled;
    }
    EXPECT_EQ(pooled, 20);
    EXPECT_GT(seen.size(), 1u);
}

TEST_F(RunTest, RoadsideBarrelIsLoadedOntoTheBedByDrivingIntoIt) {
    startRun();
    ASSERT_FALSE(layer->getCargoPool().empty());
    engine::Node* barrel = layer->getCargoPool().back();
    layer->addNewCargo(Vec2(truckX() + 90, 100));
    EXPECT_EQ(barrel->getTag(), PlayLayer::kTagNewCargo);
    EXPECT_TRUE(barrel->isVisible());
    EXPECT_EQ(layer->bodyOf(barrel)->GetType(), b2_staticBody);
    press("accelBtn");
    for (int i = 0; i < 180 && barrel->getTag() != PlayLayer::kTagCargo; ++i) stepFrames(1);
    ASSERT_EQ(barrel->getTag(), PlayLayer::kTagCargo);
    EXPECT_EQ(layer->bodyOf(barrel)->GetType(), b2_dynamicBody);
    EXPECT_FALSE(layer->bodyOf(barrel)->GetFixtureList()->IsSensor());
    EXPECT_EQ(layer->bodyOf(barrel)->GetFixtureList()->GetFilterData().maskBits, 0x0017);
    EXPECT_EQ(soundCount("wood-pop.mp3"), 1);
    // It rides: above the rear wheel, on the bed.
    EXPECT_GT(barrel->getPositionY(), layer->getRearWheel()->getPositionY());
}

// A spare fence waits hidden below the start, is shown where it is placed on
// the road and is hidden again once the truck has crashed through it.
TEST_F(RunTest, SpareFencesAreHiddenWhileParkedAndShownOnTheRoad) {
    startRun();
    const auto& pool = layer->getFencePool();
    ASSERT_FALSE(pool.empty());
    for (const engine::Node* spare : pool) EXPECT_FALSE(spare->isVisible());
    engine::Node* fence = fenceAhead(120);
    EXPECT_TRUE(fence->isVisible());
    press("accelBtn");
    ASSERT_GT(driveUntilCheckpoint(), 0);
    stepFrames(1);
    EXPECT_NE(std::find(pool.begin(), pool.end(), fence), pool.end());
    EXPECT_FALSE(fence->isVisible());
}

TEST_F(RunTest, DropPointIsOnTheBedOrElseBesideTheRearWheel) {
    startRun();
    const Vec2 rear = layer->getRearWheel()->getPosition();
    const Vec2 onBed = layer->cargoDropPoint(20);
    EXPECT_FLOAT_EQ(onBed.x, rear.x);
    EXPECT_GT(onBed.y, rear.y + 10);
    // The monster truck's fallback, with no truck body under the ray: 5 points
    // behind the rear wheel, one and a quarter barrel heights up.
    GameState monster;
    monster.setTruck("truck7");
    state->cargoDropOffsetX = monster.cargoDropOffsetX;
    b2Body* body = layer->bodyOf(layer->getTruckBody());
    body->SetTransform(body->GetPosition() + b2Vec2(20, 0), body->GetAngle());
    const Vec2 fallback = layer->cargoDropPoint(20);
    EXPECT_FLOAT_EQ(fallback.x, rear.x - 5);
    EXPECT_FLOAT_EQ(fallback.y, rear.y + 25);
}

TEST_F(RunTest, CargoThatTouchesTheGroundIsLostEvenIfItLandsBackOnTheBed) {
    startRun();
    engine::Node* barrel = layer->spritesWithTag(PlayLayer::kTagCargo).front();
    b2Body* body = layer->bodyOf(barrel);
    const b2Vec2 onBed = body->GetPosition();
    const float ratio = layer->pointsPerMeter();
    // Knocked onto the road beside the truck...
    body->SetTransform(b2Vec2((truckX() - 120) / ratio, 108 / ratio), 0);
    stepFrames(1);
    EXPECT_NE(barrel->getTag(), PlayLayer::kTagCargo);
    // ...and back onto the bed in the same moment: it is still gone.
    body->SetTransform(onBed, 0);
    stepFrames(70);
    const auto& pool = layer->getCargoPool();
    EXPECT_NE(std::find(pool.begin(), pool.end(), barrel), pool.end());
    EXPECT_FALSE(barrel->isVisible());
    EXPECT_EQ(layer->spritesWithTag(PlayLayer::kTagCargo).size(), 2u);
}

} // namespace

// Rolling backwards off the start of the road drops the truck through the spot
// where the spare fences and barrels wait: parked parts are not in play.
TEST_F(RunTest, FallingOffTheStartThroughTheParkedSparesCountsNothing) {
    startRun();
    const int riding = static_cast<int>(layer->spritesWithTag(PlayLayer::kTagCargo).size());
    ASSERT_GT(riding, 0);
    const size_t fences = layer->getFencePool().size();
    const size_t barrels = layer->getCargoPool().size();
    ASSERT_GT(fences, 0u);
    // Carry the truck with its load from the start to just above each parked spot.
    const Vec2 parkedAt[] = {{0, PlayLayer::kParkedFenceY}, {PlayLayer::kParkedCargo, PlayLayer::kParkedCargo}};
    for (const Vec2& spot : parkedAt) {
        const float ratio = layer->pointsPerMeter();
        const b2Vec2 shift((spot.x - truckX()) / ratio, (spot.y + 150 - layer->getTruckBody()->getPositionY()) / ratio);
        for (b2Body* body = layer->getWorld()->GetBodyList(); body; body = body->GetNext()) {
            if (body->GetType() != b2_dynamicBody) continue;
            body->SetTransform(body->GetPosition() + shift, body->GetAngle());
            body->SetLinearVelocity(b2Vec2(0, -5));
            body->SetAwake(true);
        }
        press("decelBtn");
        for (int i = 0; i < 90; ++i) stepFrames(1);
        release("decelBtn");
    }
    EXPECT_EQ(state->checkpointsPassed, 0);
    EXPECT_EQ(state->cargoDelivered, 0);
    EXPECT_EQ(state->runCoins, 0);
    EXPECT_FLOAT_EQ(state->health, 100);
    EXPECT_FALSE(layer->isChaseOn());
    EXPECT_EQ(layer->getFencePool().size(), fences);
    EXPECT_EQ(layer->getCargoPool().size(), barrels);
    EXPECT_EQ(static_cast<int>(layer->spritesWithTag(PlayLayer::kTagCargo).size()), riding);  // none loaded
    EXPECT_FALSE(state->gameOver);
    // Behind the start the run has driven nothing, not a negative distance.
    EXPECT_LT(truckX(), state->startX);
    EXPECT_FLOAT_EQ(state->distance, 0);
}

namespace {

// The crash through a fence takes the last half percent while the police car is
// close behind: the run ends in that frame, and from then on the siren stays off
// and the car stays where it was, over the second before the results.
TEST_F(RunTest, AWreckWithThePoliceCloseNeverStartsTheSirenNorMovesTheCar) {
    engine::SettingsStore::shared().setFloatForKey(StoredSettings::kHealth, 0.5f);
    startRun();
    fenceAhead(120);
    press("accelBtn");
    stepFrames(1);
    state->copX = truckX() - 150;  // keeps this distance until the chase starts
    float copBefore = state->copX;
    for (int i = 0; i < 600 && state->checkpointsPassed == 0; ++i) {
        copBefore = state->copX;
        stepFrames(1);
    }
    ASSERT_EQ(state->checkpointsPassed, 1);
    EXPECT_FLOAT_EQ(state->health, 0);
    EXPECT_TRUE(state->gameOver);
    const Vec2 carAtTheEnd = layer->getCopSprite()->getPosition();
    EXPECT_FLOAT_EQ(state->copX, copBefore);
    EXPECT_EQ(layer->getSirenSoundId(), 0u);
    stepFrames(70);
    EXPECT_EQ(resultsOpened, 1);
    EXPECT_EQ(soundCount("siren.mp3"), 0);
    EXPECT_EQ(layer->getCopSprite()->getPosition(), carAtTheEnd);
}

} // namespace

namespace {

// The doubler button pulses while the doubler is on, but only while doublers are
// left to buy it again; the last one leaves the button dimmed, frame after frame,
// until the checkpoint. After the checkpoint it rests at its count's look.
TEST_F(RunTest, DoublerButtonPulsesOnlyWhileDoublersAreLeft) {
    const struct {
        int stored;
        int lowest, highest;  // opacity seen over the frames before the fence
        int after;            // opacity over the frames after the fence
    } cases[] = {{1, 50, 50, 50}, {2, 100, 255, 255}};
    for (const auto& c : cases) {
        dropRun();
        engine::SettingsStore::shared().setIntegerForKey(StoredSettings::kDoubler, c.stored);
        startRun();
        engine::Node* button = layer->getMember("doublerBtn");
        press("doublerBtn");
        release("doublerBtn");
        ASSERT_EQ(layer->getCoinMultiplier(), 2) << c.stored;
        int lowest = 255, highest = 0;
        for (int frame = 0; frame < 60; ++frame) {
            stepFrames(1);
            lowest = std::min<int>(lowest, button->getOpacity());
            highest = std::max<int>(highest, button->getOpacity());
        }
        EXPECT_LE(lowest, c.lowest + 5) << c.stored;
        EXPECT_GE(lowest, c.lowest) << c.stored;
        EXPECT_EQ(highest, c.highest) << c.stored;
        fenceAhead(120);
        press("accelBtn");
        ASSERT_GT(driveUntilCheckpoint(), 0) << c.stored;
        EXPECT_EQ(layer->getCoinMultiplier(), 1) << c.stored;
        for (int frame = 0; frame < 30; ++frame) {
            stepFrames(1);
            ASSERT_EQ(button->getOpacity(), c.after) << c.stored << " frame " << frame;
        }
    }
}

} // namespace

namespace {

// The truck crashes through a fence and the police car reaches it in the same
// physics step: the fence pays, and the run's one figure is what is banked, what
// the results screen shows and what it turns into experience.
TEST_F(RunTest, CaughtInTheStepThatCrossesAFenceBanksAndHandsOverOneFigure) {
    engine::SettingsStore::shared().setIntegerForKey(StoredSettings::kCoins, 7);
    startRun();
    const float ratio = layer->pointsPerMeter();
    const b2Vec2 truck = layer->bodyOf(layer->getTruckBody())->GetPosition();
    // The police car against the truck's tail, then the gate on its side across
    // the truck: the world reports the contacts found last first, so the fence
    // pays before the police car ends the run.
    layer->bodyOf(layer->getCopSprite())->SetTransform(truck - b2Vec2(20 / ratio, 0), 0);
    engine::Node* fence = fenceAhead(0);
    layer->bodyOf(fence)->SetTransform(truck, 1.5707963f);
    stepFrames(1);
    ASSERT_EQ(state->checkpointsPassed, 1);  // the fence paid in that step...
    ASSERT_TRUE(state->caughtByCop);         // ...and the police ended the run in it
    EXPECT_EQ(layer->getRunCoinCounter(), 25);
    EXPECT_EQ(storedInt(StoredSettings::kCoins), 7 + 25);
    stepFrames(70);
    ASSERT_EQ(resultsOpened, 1);
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->runCoins, 25);
    EXPECT_EQ(storedInt(StoredSettings::kCoins), 7 + 25);
}

} // namespace

namespace {

// A truck on its roof slides along the road over edge after edge of the ground:
// each new edge begins a contact before the old one ends, and that is one long
// scrape, not a hard hit every half second.
TEST_F(RunTest, ScrapingAlongOnTheRoofDoesNotDrainHealth) {
    startRun();
    for (engine::Node* cargo : layer->spritesWithTag(PlayLayer::kTagCargo)) layer->resetCargo(cargo);
    press("accelBtn");
    stepFrames(30);  // the clock runs
    release("accelBtn");
    stepFrames(30);
    turnOver();
    stepFrames(60);  // landed on the roof
    const float landed = state->health;
    EXPECT_GE(landed, 99.5f);
    const float x0 = truckX();
    const int rebuilds = layer->getTerrain()->getRebuildCount();
    for (int frame = 0; frame < 180; ++frame) {
        for (engine::Node* part : {layer->getTruckBody(), layer->getFrontWheel(), layer->getRearWheel()}) {
            b2Body* b = layer->bodyOf(part);
            b->SetLinearVelocity(b2Vec2(6, b->GetLinearVelocity().y));
        }
        stepFrames(1);
    }
    EXPECT_GT(truckX(), x0 + 500);  // a long way over the ground's edges...
    // ...and over ground laid anew under it as the road scrolled on.
    EXPECT_GT(layer->getTerrain()->getRebuildCount(), rebuilds);
    EXPECT_GT(std::abs(std::remainder(layer->getTruckBody()->getRotation(), 360.0f)), 150.0f);  // still upside down
    EXPECT_FLOAT_EQ(state->health, landed);
    // Lifted off the road and dropped back on its roof: that is a hard hit.
    for (engine::Node* part : {layer->getTruckBody(), layer->getFrontWheel(), layer->getRearWheel()}) {
        b2Body* b = layer->bodyOf(part);
        b->SetTransform(b->GetPosition() + b2Vec2(0, 60 / layer->pointsPerMeter()), b->GetAngle());
        b->SetLinearVelocity(b2Vec2(0, 0));
    }
    stepFrames(90);
    EXPECT_FLOAT_EQ(state->health, landed - 0.5f);
}

} // namespace

namespace {

// Fingers come and go while one holds a pedal: a pedal lets go only when its own
// finger lifts or is cancelled by the system; with the other pedal still held the
// truck drives that way again.
TEST_F(RunTest, APedalIsReleasedOnlyByItsOwnFinger) {
    enum Kind { Press, Lift, Cancel };
    struct Step {
        Kind kind;
        const char* button;  // nullptr: an empty spot of the screen
        int finger;
    };
    const struct {
        const char* what;
        std::vector<Step> steps;
        bool accelerating;
        int direction;
    } cases[] = {
        {"a power-up tapped by another finger", {{Press, "accelBtn", 1}, {Press, "wrenchBtn", 2}, {Lift, "wrenchBtn", 2}},
         true, 1},
        {"another finger cancelled", {{Press, "accelBtn", 1}, {Press, nullptr, 2}, {Cancel, nullptr, 2}}, true, 1},
        {"reverse let go, forward still held",
         {{Press, "accelBtn", 1}, {Press, "decelBtn", 2}, {Lift, "decelBtn", 2}}, true, 1},
        {"forward let go, reverse still held",
         {{Press, "accelBtn", 1}, {Press, "decelBtn", 2}, {Lift, "accelBtn", 1}}, true, -1},
        {"its own finger lifted", {{Press, "accelBtn", 1}, {Press, nullptr, 2}, {Lift, "accelBtn", 1}}, false, 1},
        {"its own finger cancelled", {{Press, "accelBtn", 1}, {Cancel, "accelBtn", 1}}, false, 1},
        {"both let go", {{Press, "accelBtn", 1}, {Press, "decelBtn", 2}, {Lift, "accelBtn", 1}, {Lift, "decelBtn", 2}},
         false, -1},
    };
    for (const auto& c : cases) {
        dropRun();
        startRun();
        auto& touches = engine::Director::shared().getTouchDispatcher();
        for (const Step& s : c.steps) {
            const Vec2 at = s.button ? layer->getMember(s.button)->convertToWorldSpace(Vec2(15, 15)) : Vec2(240, 160);
            if (s.kind == Press) touches.touchBegan(s.finger, at);
            if (s.kind == Lift) touches.touchEnded(s.finger, at);
            if (s.kind == Cancel) touches.touchCancelled(s.finger, at);
            stepFrames(5);
        }
        EXPECT_EQ(state->accelerating, c.accelerating) << c.what;
        EXPECT_EQ(state->direction, c.direction) << c.what;
        // The motors: driving the way of the held pedal, or the light brake.
        for (b2Joint* joint = layer->getWorld()->GetJointList(); joint; joint = joint->GetNext()) {
            if (joint->GetType() != e_wheelJoint) continue;
            auto* wheel = static_cast<b2WheelJoint*>(joint);
            if (c.accelerating)
                EXPECT_FLOAT_EQ(wheel->GetMotorSpeed(), -state->motorSpeed * c.direction) << c.what;
            else
                EXPECT_FLOAT_EQ(wheel->GetMotorSpeed(), 0) << c.what;
        }
    }
}

} // namespace

namespace {

// Nitrous at the edge of the road, where the ground ends behind the start: the
// truck jumps forward as one piece where ground lies ahead of its body, and not
// at all where none does; a wheel never jumps without the body or stays behind.
TEST_F(RunTest, NitrousMovesTheTruckAsOnePieceOrNotAtAll) {
    const struct {
        float bodyX;  // the road begins at x 0; the wheels sit 32 points either side
        bool jumps;
    } cases[] = {{5, true}, {-15, false}};
    for (const auto& c : cases) {
        dropRun();
        engine::SettingsStore::shared().setIntegerForKey(StoredSettings::kNitrous, 1);
        startRun();
        for (engine::Node* cargo : layer->spritesWithTag(PlayLayer::kTagCargo)) layer->resetCargo(cargo);
        const float ratio = layer->pointsPerMeter();
        b2Body* body = layer->bodyOf(layer->getTruckBody());
        b2Body* wheels[] = {layer->bodyOf(layer->getFrontWheel()), layer->bodyOf(layer->getRearWheel())};
        const b2Vec2 shift(c.bodyX / ratio - body->GetPosition().x, 0);
        for (b2Body* b : {body, wheels[0], wheels[1]}) {
            b->SetTransform(b->GetPosition() + shift, b->GetAngle());
            b->SetLinearVelocity(b2Vec2(0, 0));
            b->SetAngularVelocity(0);
        }
        press("nitrousBtn");
        release("nitrousBtn");
        ASSERT_TRUE(state->nitrousActive);
        const b2Vec2 from = body->GetPosition();
        b2Vec2 apart[2];
        for (int i = 0; i < 2; ++i) apart[i] = wheels[i]->GetPosition() - body->GetPosition();
        stepFrames(1);
        const float moved = (body->GetPosition().x - from.x) * ratio;
        if (c.jumps)
            EXPECT_NEAR(moved, 10, 1) << c.bodyX;
        else
            EXPECT_NEAR(moved, 0, 1) << c.bodyX;
        for (int i = 0; i < 2; ++i) {
            const b2Vec2 now = wheels[i]->GetPosition() - body->GetPosition();
            EXPECT_NEAR((now.x - apart[i].x) * ratio, 0, 0.5f) << c.bodyX << " wheel " << i;
            EXPECT_NEAR((now.y - apart[i].y) * ratio, 0, 0.5f) << c.bodyX << " wheel " << i;
        }
    }
}

} // namespace
