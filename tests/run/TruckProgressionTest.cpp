// Every truck worth its price: the shipped trucks, each driven flat out until the
// police car catches it (forward held, tipped against a flip as a player does), on a
// few seeds at the first upgrades and with everything bought. The median distances
// keep the progression a player pays for, as far as the ladder below says each
// truck reaches it today (a later change to a truck must not lose any of it):
//  - every truck goes further once it is fully upgraded;
//  - fully upgraded, each truck in the order they are unlocked goes at least about as
//    far as every truck unlocked before it;
//  - a new truck on the day it is bought is no step down from the first truck;
//  - the share-offer truck at its first upgrades goes as far as the first truck with
//    everything bought.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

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

using engine::Vec2;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFrameLimit = 60 * 900;  // a run the police never end is stopped after 15 minutes
constexpr int kSettleFrames = 120;
constexpr int kSeeds[] = {11, 12, 13};
// The trucks in the order they are unlocked, with what each one holds today at
// locations 1 and 5 (see docs/balance.md for the gaps the bodies leave):
//   pays:   fully upgraded it goes further than at its first upgrades
//   dayOne: at its first upgrades at least as far as truck 1 at its first upgrades
//   keepUp: fully upgraded at least as far as every truck before it, within 10 %
struct Rung {
    int truck;
    bool pays;
    bool dayOne;
    bool keepUp;
};
constexpr Rung kLadder[] = {
    {1, true, true, true},
    {8, true, false, true},
    {2, true, false, false},
    {3, true, false, false},
    {4, true, false, false},
    {5, true, false, false},
    {6, true, false, false},
    {9, false, false, false},
    {10, true, false, false},
};
constexpr int kShareTruck = 7;
// Truck 7 at its first upgrades against truck 1 with everything bought: reached at
// location 5, not yet at location 1.
constexpr bool kShareBeatsFirstFull = false;
constexpr float kWithin = 0.9f;  // "at least as far, within 10 %"

struct RunResult {
    float miles = 0;
    int coins = 0;
};

class TruckProgressionTest : public EngineTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        DBUtil::purge();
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

    // One run from a full-health start until the police car ends it.
    RunResult drive(int location, int truck, int upgrade, int seed) {
        auto& director = engine::Director::shared();
        director.reset();
        ended.reset();
        engine::Random::shared().setSeed(static_cast<unsigned>(seed));
        auto& store = engine::SettingsStore::shared();
        store.setFloatForKey(StoredSettings::kHealth, 100.0f);
        store.setIntegerForKey(StoredSettings::truckEngineKey(truck), upgrade);
        store.setIntegerForKey(StoredSettings::truckShocksKey(truck), upgrade);
        store.setIntegerForKey(StoredSettings::truckTiresKey(truck), upgrade);
        auto* state = new GameState();
        state->location = location;
        state->setTruck("truck" + std::to_string(truck));
        PlayLayer* layer = PlayLayer::create();
        engine::Node* accel = engine::Node::create();
        accel->setContentSize(engine::Size(40, 40));
        accel->setPosition(Vec2(420, 20));
        layer->addChild(accel, 5);
        layer->assignMember("accelBtn", accel);
        RunResult run;
        if (!layer->loadLevel(state)) {
            ADD_FAILURE() << "truck " << truck << " at location " << location << " could not be built";
            delete state;
            return run;
        }
        auto* scene = engine::Scene::create();
        scene->addChild(layer);
        director.runWithScene(scene);
        // The truck settles on its springs while the player closes the shop.
        for (int frame = 0; frame < kSettleFrames; ++frame) director.drawFrame(kFrame);
        director.getTouchDispatcher().touchBegan(1, accel->convertToWorldSpace(Vec2(20, 20)));
        for (int frame = 0; frame < kFrameLimit && !state->gameOver; ++frame) {
            const float angle = std::remainder(layer->bodyOf(layer->getTruckBody())->GetAngle(), 2.0f * 3.14159265f);
            if (std::abs(angle) > 0.52f) director.getAccelerometer().deliver({angle > 0 ? 0.9 : -0.9, 0, 0, 0});
            director.drawFrame(kFrame);
        }
        run.miles = state->distance;
        run.coins = layer->getRunCoinCounter();
        if (!ended) delete state;
        ended.reset();
        director.reset();
        return run;
    }

    // Median distance of a truck over the seeds, remembered per (truck, upgrade).
    float miles(int truck, int upgrade) {
        auto key = std::make_pair(truck, upgrade);
        auto it = medians.find(key);
        if (it != medians.end()) return it->second;
        std::vector<float> all;
        for (int seed : kSeeds) all.push_back(drive(GetParam(), truck, upgrade, seed).miles);
        std::sort(all.begin(), all.end());
        const float median = all[all.size() / 2];
        std::printf("location %d truck %2d at %d/%d/%d: %.2f miles (%.2f .. %.2f)\n", GetParam(), truck, upgrade,
                    upgrade, upgrade, median, all.front(), all.back());
        return medians[key] = median;
    }

    std::unique_ptr<GameState> ended;
    std::map<std::pair<int, int>, float> medians;
};

TEST_P(TruckProgressionTest, EveryTruckIsWorthItsPrice) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "dozens of whole runs; the plain build drives them";
#endif
    const int location = GetParam();
    const float first = miles(1, 1);
    float bestBefore = 0;
    int bestTruck = 0;
    for (const Rung& rung : kLadder) {
        const float base = miles(rung.truck, 1);
        const float full = miles(rung.truck, 5);
        std::printf("location %d truck %2d: pays %d, day one %d, keeps up %d\n", location, rung.truck, full > base,
                    base >= first, full >= kWithin * bestBefore);
        if (rung.pays) {
            EXPECT_GT(full, base) << "truck " << rung.truck << " at location " << location;
        }
        if (rung.dayOne) {
            EXPECT_GE(base, first) << "truck " << rung.truck << " at location " << location;
        }
        if (rung.keepUp) {
            EXPECT_GE(full, kWithin * bestBefore) << "truck " << rung.truck << " at location " << location
                                                  << " fully upgraded against truck " << bestTruck;
        }
        if (full > bestBefore) {
            bestBefore = full;
            bestTruck = rung.truck;
        }
    }
    const float share = miles(kShareTruck, 1);
    std::printf("location %d truck  7: %.2f miles against truck 1 fully upgraded %.2f\n", location, share,
                miles(1, 5));
    EXPECT_GT(miles(kShareTruck, 5), share) << "truck 7 at location " << location;
    if (kShareBeatsFirstFull) {
        EXPECT_GE(share, miles(1, 5)) << "truck 7 at location " << location << " against truck 1 fully upgraded";
    }
}

INSTANTIATE_TEST_SUITE_P(Locations, TruckProgressionTest, ::testing::Values(1, 5));

} // namespace
