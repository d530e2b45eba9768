// Every truck can be driven: holding forward from the start, and tipping the
// phone against a flip the way a player does, each of the ten trucks reaches the
// first checkpoint at each of the five locations within 90 seconds of game time,
// and sooner once all its upgrades are bought.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "progress/DBUtil.h"
#include "EngineTest.h"
#include "shell/GameState.h"
#include "run/PlayLayer.h"
#include "run/RunScreens.h"
#include "shell/StoredSettings.h"
#include "engine/core/Random.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

using engine::Vec2;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kLimit = 90.0f;  // seconds of game time

#if defined(__SANITIZE_ADDRESS__)
// The instrumented build drives a diagonal of the matrix; the plain build all of it.
constexpr bool kFullMatrix = false;
#else
constexpr bool kFullMatrix = true;
#endif

class EveryTruckTest : public EngineTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        DBUtil::purge();  // the database follows this test's writable directory
        // The level files and terrain of the shipped tree, without the screen
        // layouts: the bare screen has no shop to close first.
        engine::FileUtils::shared().setAssetRoot(RIDGEHAUL_ASSET_DIR);
        engine::FileUtils::shared().setSearchPaths({"published"});
        engine::FileUtils::shared().setSearchResolutionsOrder({"sd"});
        RunScreens::setResultsHandler([this](GameState* s, engine::Texture2D*, const engine::Rect&) { ended.reset(s); });
        RunScreens::setMapHandler([this](GameState* s) { ended.reset(s); });
    }
    void TearDown() override {
        RunScreens::setResultsHandler(nullptr);
        RunScreens::setMapHandler(nullptr);
        EngineTest::TearDown();
        DBUtil::purge();
    }

    // Builds the run of one truck at one location at the given upgrade level and
    // puts it on the stage; the layer, or null.
    PlayLayer* openRun(int location, int truck, int upgrade) {
        engine::Director::shared().reset();
        ended.reset();
        engine::Random::shared().setSeed(1000 + location * 10 + truck);
        auto& store = engine::SettingsStore::shared();
        // Every truck starts at full health: what the last run's knocks left of the
        // stored health would slow the next truck's motors.
        store.setFloatForKey(StoredSettings::kHealth, 100.0f);
        store.setIntegerForKey(StoredSettings::truckEngineKey(truck), upgrade);
        store.setIntegerForKey(StoredSettings::truckShocksKey(truck), upgrade);
        store.setIntegerForKey(StoredSettings::truckTiresKey(truck), upgrade);
        state = new GameState();
        state->location = location;
        state->setTruck("truck" + std::to_string(truck));
        PlayLayer* layer = PlayLayer::create();
        accel = engine::Node::create();
        accel->setContentSize(engine::Size(40, 40));
        accel->setPosition(Vec2(420, 20));
        layer->addChild(accel, 5);
        layer->assignMember("accelBtn", accel);
        if (!layer->loadLevel(state)) return nullptr;
        auto* scene = engine::Scene::create();
        scene->addChild(layer);
        engine::Director::shared().runWithScene(scene);
        engine::Director::shared().drawFrame(kFrame);
        return layer;
    }
    void closeRun() {
        if (!ended) delete state;
        state = nullptr;
        ended.reset();
        engine::Director::shared().reset();
    }
    // The body's angle folded into (-pi, pi]: a truck that rolled over once is upright again.
    static float uprightAngle(PlayLayer* layer) {
        return std::remainder(layer->bodyOf(layer->getTruckBody())->GetAngle(), 2.0f * 3.14159265f);
    }
    // Tip against a flip the way a player does: nose up past 30 degrees pushes
    // it down, nose down past 30 degrees pushes it up.
    static void tiltAgainstFlip(PlayLayer* layer) {
        const float angle = uprightAngle(layer);
        if (std::abs(angle) > 0.52f)
            engine::Director::shared().getAccelerometer().deliver({angle > 0 ? 0.9 : -0.9, 0, 0, 0});
    }
    void pressForward() {
        engine::Director::shared().getTouchDispatcher().touchBegan(1, accel->convertToWorldSpace(Vec2(20, 20)));
    }
    void liftForward() {
        engine::Director::shared().getTouchDispatcher().touchEnded(1, accel->convertToWorldSpace(Vec2(20, 20)));
    }

    // Game seconds until the first checkpoint is crashed, or a negative value.
    float timeToFirstCheckpoint(int location, int truck, int upgrade) {
        PlayLayer* layer = openRun(location, truck, upgrade);
        if (!layer) {
            closeRun();
            return -1;
        }
        auto& director = engine::Director::shared();
        pressForward();
        float reached = -1;
        for (int frame = 0; frame < static_cast<int>(kLimit / kFrame) + 60; ++frame) {
            tiltAgainstFlip(layer);
            director.drawFrame(kFrame);
            if (state->checkpointsPassed > 0) {
                reached = state->elapsed;
                lastCheckpointCoins = layer->getRunCoinCounter();
                break;
            }
            if (ended) break;
        }
        closeRun();
        return reached;
    }

    // The largest tilt of the body over a few seconds standing at the start, then
    // over a few seconds after driving off and letting go.
    std::pair<float, float> idleTilt(int location, int truck) {
        PlayLayer* layer = openRun(location, truck, 1);
        std::pair<float, float> worst{10, 10};
        if (!layer) {
            closeRun();
            return worst;
        }
        auto& director = engine::Director::shared();
        worst = {0, 0};
        for (int frame = 0; frame < 300; ++frame) {
            director.drawFrame(kFrame);
            worst.first = std::max(worst.first, std::abs(uprightAngle(layer)));
        }
        pressForward();
        for (int frame = 0; frame < 120; ++frame) {
            tiltAgainstFlip(layer);
            director.drawFrame(kFrame);
        }
        liftForward();
        for (int frame = 0; frame < 300; ++frame) {
            tiltAgainstFlip(layer);
            director.drawFrame(kFrame);
            worst.second = std::max(worst.second, std::abs(uprightAngle(layer)));
        }
        closeRun();
        return worst;
    }

    GameState* state = nullptr;
    engine::Node* accel = nullptr;
    int lastCheckpointCoins = 0;  // what the first checkpoint of the last run paid
    std::unique_ptr<GameState> ended;
};

TEST_P(EveryTruckTest, StaysOnItsWheelsWhenLeftIdle) {
    const int location = GetParam();
    for (int truck = 1; truck <= 10; ++truck) {
        if (!kFullMatrix && truck != location && truck != location + 5) continue;
        const auto [standing, coasting] = idleTilt(location, truck);
        // A nose dip is fine; standing on the bumper or rolling over is not.
        EXPECT_LT(standing, 1.0f) << "truck " << truck << " at location " << location << " standing";
        EXPECT_LT(coasting, 1.0f) << "truck " << truck << " at location " << location << " after letting go";
        std::printf("location %d truck %2d idle: %.2f rad standing, %.2f coasting\n", location, truck, standing, coasting);
    }
}

TEST_P(EveryTruckTest, ReachesTheFirstCheckpointAndFasterWhenUpgraded) {
    const int location = GetParam();
    for (int truck = 1; truck <= 10; ++truck) {
        if (!kFullMatrix && truck != location && truck != location + 5) continue;
        const float base = timeToFirstCheckpoint(location, truck, 1);
        const int coins = lastCheckpointCoins;
        EXPECT_GT(base, 0) << "truck " << truck << " at location " << location << " never got there";
        EXPECT_LE(base, kLimit) << "truck " << truck << " at location " << location;
        const float full = timeToFirstCheckpoint(location, truck, 5);
        EXPECT_GT(full, 0) << "truck " << truck << " at location " << location << " upgraded never got there";
        EXPECT_LT(full, base) << "truck " << truck << " at location " << location;
        // What the first checkpoint paid is printed for tuning; flat out over the
        // hills much of the load is lost, as it should be.
        std::printf("location %d truck %2d: %.2f s, upgraded %.2f s, %d coins\n", location, truck, base, full, coins);
    }
}

// On the moon a truck leaves a crest far higher than on earth; a fence it flies
// over is still the checkpoint it crossed (otherwise the spare fences run out
// and the police car never speeds up again).
TEST_P(EveryTruckTest, AFenceFlownOverHighIsStillCrossed) {
    PlayLayer* layer = openRun(GetParam(), 8, 5);
    ASSERT_NE(layer, nullptr);
    engine::Node* fence = nullptr;
    for (engine::Node* f : layer->spritesWithTag(5))
        if (std::find(layer->getFencePool().begin(), layer->getFencePool().end(), f) == layer->getFencePool().end())
            fence = f;
    ASSERT_NE(fence, nullptr) << "the first chunk places a fence";
    const float ptm = 32.0f;
    const b2Vec2 lift((fence->getPositionX() - 300) / ptm - layer->bodyOf(layer->getTruckBody())->GetPosition().x,
                      (fence->getPositionY() + 3000) / ptm - layer->bodyOf(layer->getTruckBody())->GetPosition().y);
    for (engine::Node* part : {layer->getTruckBody(), layer->getRearWheel(), layer->getFrontWheel()}) {
        b2Body* body = layer->bodyOf(part);
        body->SetTransform(body->GetPosition() + lift, body->GetAngle());
        body->SetLinearVelocity(b2Vec2(20, 0));
    }
    for (int frame = 0; frame < 120 && state->checkpointsPassed == 0; ++frame) engine::Director::shared().drawFrame(kFrame);
    EXPECT_EQ(state->checkpointsPassed, 1) << "a fence flown over 3,000 points up at location " << GetParam();
    closeRun();
}

INSTANTIATE_TEST_SUITE_P(Locations, EveryTruckTest, ::testing::Range(1, 6));

} // namespace
