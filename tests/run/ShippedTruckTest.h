#pragma once
// A test of the shipped trucks: the level files and terrain of the shipped tree,
// without the screen layouts (the bare screen has no shop to close first), one run
// at a time on the stage, each truck from full health, driven as a player does.
#include <cmath>
#include <memory>
#include <string>

#include "EngineTest.h"
#include "progress/DBUtil.h"
#include "run/PlayLayer.h"
#include "run/RunScreens.h"
#include "shell/GameState.h"
#include "shell/StoredSettings.h"
#include "engine/core/Random.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <box2d/box2d.h>

class ShippedTruckTest : public EngineTest {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        EngineTest::SetUp();
        DBUtil::purge();  // the database follows this test's writable directory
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

    // Builds the run of one truck at one location at the given upgrade level from
    // full health (what the last run's knocks left of the stored health would slow
    // the next truck's motors) and puts it on the stage; the layer, or null. No
    // frame is drawn yet.
    PlayLayer* openRun(int location, int truck, int upgrade, unsigned seed) {
        engine::Director::shared().reset();
        ended.reset();
        engine::Random::shared().setSeed(seed);
        auto& store = engine::SettingsStore::shared();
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
        accel->setPosition(engine::Vec2(420, 20));
        layer->addChild(accel, 5);
        layer->assignMember("accelBtn", accel);
        if (!layer->loadLevel(state)) return nullptr;
        auto* scene = engine::Scene::create();
        scene->addChild(layer);
        engine::Director::shared().runWithScene(scene);
        return layer;
    }
    // Ends the run on the stage; the session goes with it unless the run handed it over.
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
        engine::Director::shared().getTouchDispatcher().touchBegan(1, accel->convertToWorldSpace(engine::Vec2(20, 20)));
    }
    void liftForward() {
        engine::Director::shared().getTouchDispatcher().touchEnded(1, accel->convertToWorldSpace(engine::Vec2(20, 20)));
    }

    GameState* state = nullptr;       // the run's session until the run hands it over
    engine::Node* accel = nullptr;    // the forward button of the bare screen
    std::unique_ptr<GameState> ended;  // the session a finished run handed over
};
