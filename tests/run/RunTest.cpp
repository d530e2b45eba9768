// Real runs on a flat test terrain: a truck level file read by the level runtime
// into a real Box2D world, driven through touches and frames.
#include <algorithm>

#include <box2d/box2d.h>

#include "EngineTest.h"
#include "GameState.h"
#include "PlayLayer.h"
#include "RunScreens.h"
#include "StoredSettings.h"
#include "engine/core/Random.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "levelkit/LevelSprite.h"

using engine::Vec2;

namespace {

class RunTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::FileUtils::shared().setAssetRoot(RIDGEHAUL_TEST_FIXTURES);
        engine::Random::shared().setSeed(7);
        RunScreens::setResultsHandler([this](GameState* state, engine::Texture2D*, const engine::Rect&) {
            ++resultsOpened;
            finished.reset(state);
        });
        RunScreens::setMapHandler([this](GameState* state) {
            ++mapOpened;
            finished.reset(state);
        });
    }
    void TearDown() override {
        RunScreens::setResultsHandler(nullptr);
        RunScreens::setMapHandler(nullptr);
        EngineTest::TearDown();
        // A run still going when the test ends leaves its session with the test.
        if (!finished) delete state;
    }

    // A screen wired the way its designer file wires it: control buttons bound by name.
    PlayLayer* startRun(int location = 1) {
        state = new GameState();
        state->location = location;
        layer = PlayLayer::create();
        auto* controls = engine::Layer::create();
        layer->addChild(controls, 5);
        const struct {
            const char* name;
            Vec2 at;
        } buttons[] = {{"decelBtn", {40, 40}},    {"accelBtn", {440, 40}}, {"doublerBtn", {200, 290}},
                       {"wrenchBtn", {240, 290}}, {"nitrousBtn", {280, 290}}};
        for (const auto& b : buttons) {
            auto* node = engine::Node::create();
            node->setContentSize(engine::Size(30, 30));
            node->setAnchorPoint(Vec2(0.5f, 0.5f));
            node->setPosition(b.at);
            controls->addChild(node);
            layer->assignMember(b.name, node);
        }
        EXPECT_TRUE(layer->loadLevel(state));
        auto* scene = engine::Scene::create();
        scene->addChild(layer);
        engine::Director::shared().runWithScene(scene);
        stepFrames(1);
        return layer;
    }

    void press(const char* button, int id = 1) {
        engine::Node* node = layer->getMember(button);
        engine::Director::shared().getTouchDispatcher().touchBegan(id, node->convertToWorldSpace(
                                                                           Vec2(15, 15)));
    }
    void release(const char* button, int id = 1) {
        engine::Node* node = layer->getMember(button);
        engine::Director::shared().getTouchDispatcher().touchEnded(id, node->convertToWorldSpace(Vec2(15, 15)));
    }
    float truckX() const { return layer->getTruckBody()->getPositionX(); }
    // Drives until the first fence; returns what the load riding just before was worth
    // and how many pieces it had.
    std::pair<int, int> driveToFirstFence() {
        int worth = 0, pieces = 0;
        for (int i = 0; i < 60 * 60 && state->checkpointsPassed == 0; ++i) {
            worth = 0;
            pieces = 0;
            for (engine::Node* cargo : layer->spritesWithTag(PlayLayer::kTagCargo)) {
                worth += PlayLayer::cargoValue(cargo->getName().empty() ? nameOf(cargo) : cargo->getName());
                ++pieces;
            }
            stepFrames(1);
        }
        return {worth, pieces};
    }
    static std::string nameOf(engine::Node* sprite);
    int storedInt(const char* key) const { return engine::SettingsStore::shared().getIntegerForKey(key, 0); }

    GameState* state = nullptr;  // owned by the run until it hands it over
    PlayLayer* layer = nullptr;
    std::unique_ptr<GameState> finished;
    int resultsOpened = 0;
    int mapOpened = 0;
};

std::string RunTest::nameOf(engine::Node* sprite) {
    auto* levelSprite = levelkit::LevelSprite::fromNode(sprite);
    return levelSprite ? levelSprite->getUniqueName() : std::string();
}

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
    stepFrames(30);
    EXPECT_GT(truckX(), x0 + 30 * 10 - 40);
    stepFrames(100);
    EXPECT_FALSE(state->nitrousActive);
    EXPECT_FALSE(state->accelerating);
    // With none left, another press does nothing.
    press("nitrousBtn", 2);
    EXPECT_FALSE(state->nitrousActive);
}

TEST_F(RunTest, ZeroHealthEndsTheRunOnceAndBanksCoinsOnce) {
    engine::SettingsStore::shared().setIntegerForKey(StoredSettings::kCoins, 7);
    engine::SettingsStore::shared().setFloatForKey(StoredSettings::kHealth, 0.4f);
    startRun();
    EXPECT_FLOAT_EQ(state->health, 0.4f);
    // A hard landing: the body leaves the ground and hits it again.
    layer->beginCollisionBetweenTruckAndGround(layer->getTruckBody(), nullptr, false);
    state->elapsed = 1;
    layer->beginCollisionBetweenTruckAndGround(layer->getTruckBody(), nullptr, true);
    EXPECT_FLOAT_EQ(state->health, 0);
    EXPECT_FALSE(state->gameOver);
    stepFrames(1);
    EXPECT_TRUE(state->gameOver);
    EXPECT_FALSE(layer->isFrameUpdateScheduled());
    // Caught in the same moment: still banked once.
    layer->beginCollisionBetweenTruckAndCop(layer->getTruckBody(), layer->getCopSprite(), true);
    layer->showGameOver();
    EXPECT_EQ(layer->getCoinsBankedCount(), 1);
    EXPECT_EQ(storedInt(StoredSettings::kCoins), 7);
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
} // namespace
