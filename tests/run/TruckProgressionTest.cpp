// Every truck worth its price: the shipped trucks, each driven flat out until the
// police car catches it (forward held, tipped against a flip as a player does), on a
// few seeds at the first upgrades and with everything bought. The median distances
// keep the progression a player pays for, as far as the ladder below says each
// truck reaches it today (a later change to a truck must not lose any of it):
//  - every truck goes further once it is fully upgraded;
//  - fully upgraded, each truck in the order they are unlocked goes at least 5 %
//    further than every truck unlocked before it;
//  - a new truck on the day it is bought is no step down from the first truck, in
//    miles and in coins;
//  - fully upgraded, its coins a run are at least those of the trucks before it;
//  - the share-offer truck at its first upgrades goes as far as the first truck with
//    everything bought;
//  - on the day it is bought no truck rolls over, and fully upgraded none rolls over
//    much more often than it does today (a tyre that spins up in the air turns the
//    truck over, and a change that buys distance with cartwheels shows here).
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "RolloverCounter.h"
#include "ShippedTruckTest.h"


namespace {

constexpr int kFrameLimit = 60 * 900;  // a run the police never end is stopped after 15 minutes
constexpr int kSettleFrames = 120;
constexpr int kSeeds[] = {11, 12, 13};
constexpr float kFurther = 1.05f;  // "visibly better": at least 5 % further

// What a truck holds of the progression, as bits:
//   kPays:    fully upgraded it goes further than at its first upgrades
//   kDayOne:  at its first upgrades at least as far as truck 1 at its first upgrades
//   kDayCoins: at its first upgrades at least truck 1's median coins at its first upgrades
//   kKeepsUp: fully upgraded at least 5 % further than every truck before it
//   kCoins:   fully upgraded its median coins at least those of every truck before it
//   kShare:   (truck 7) at its first upgrades at least as far as truck 1 fully upgraded
enum Holds : unsigned { kPays = 1, kDayOne = 2, kKeepsUp = 4, kCoins = 8, kShare = 16, kDayCoins = 32 };
constexpr unsigned kAll = kPays | kDayOne | kDayCoins | kKeepsUp | kCoins;

// The trucks in the order they are unlocked, the share truck last, with what each
// holds today at location 1 and at location 5 (docs/balance.md has the gaps), and
// how often each rolls over fully upgraded today (median of the seeds).
struct Rung {
    int truck;
    unsigned atFirst;  // location 1
    unsigned atFifth;  // location 5
    int rollsFirst, rollsFifth;
};
constexpr Rung kLadder[] = {
    {1, kAll, kAll, 0, 0},
    {8, kPays | kDayCoins | kCoins, kAll, 0, 0},
    {2, kPays | kKeepsUp | kCoins, kPays | kDayOne | kDayCoins, 0, 1},
    {3, kPays, kPays | kDayOne | kDayCoins, 0, 1},
    {4, kPays, kPays | kDayOne | kDayCoins, 0, 1},
    {5, kPays | kDayCoins | kCoins, kPays | kDayOne | kDayCoins, 0, 0},
    {6, kPays, kPays | kDayCoins, 0, 1},
    {9, kPays, kPays | kDayOne | kDayCoins | kCoins, 0, 0},
    {10, kPays | kDayOne, kPays | kDayOne | kDayCoins | kKeepsUp, 0, 1},
    {7, kPays, kPays | kDayOne | kDayCoins, 0, 1},
};
// Three seeds make a noisy count of rollovers (a change that halves them over many
// seeds can show one or two more here), so fully upgraded a truck may roll over up to
// twice as often as today and twice more before it counts as cartwheeling; on the
// day it is bought no truck rolls over at all.
constexpr int rolloverCeiling(int today) { return 2 * today + 2; }
constexpr int kShareTruck = 7;

struct RunResult {
    float miles = 0;
    int coins = 0;
    int rollovers = 0;
};

class TruckProgressionTest : public ShippedTruckTest, public ::testing::WithParamInterface<int> {
protected:
    // One run from a full-health start until the police car ends it.
    RunResult drive(int location, int truck, int upgrade, int seed) {
        RunResult run;
        PlayLayer* layer = openRun(location, truck, upgrade, static_cast<unsigned>(seed));
        if (!layer) {
            ADD_FAILURE() << "truck " << truck << " at location " << location << " could not be built";
            closeRun();
            return run;
        }
        auto& director = engine::Director::shared();
        // The truck settles on its springs while the player closes the shop.
        for (int frame = 0; frame < kSettleFrames; ++frame) director.drawFrame(kFrame);
        pressForward();
        RolloverCounter rollovers;
        b2Body* body = layer->bodyOf(layer->getTruckBody());
        for (int frame = 0; frame < kFrameLimit && !state->gameOver; ++frame) {
            tiltAgainstFlip(layer);
            director.drawFrame(kFrame);
            if (body) rollovers.onAngle(body->GetAngle());
        }
        run.rollovers = rollovers.count();
        run.miles = state->distance;
        run.coins = layer->getRunCoinCounter();
        closeRun();
        return run;
    }

    // Median miles and coins of a truck over the seeds, remembered per (truck, upgrade).
    RunResult median(int truck, int upgrade) {
        auto key = std::make_pair(truck, upgrade);
        auto it = medians.find(key);
        if (it != medians.end()) return it->second;
        std::vector<float> miles;
        std::vector<int> coins, rollovers;
        for (int seed : kSeeds) {
            const RunResult run = drive(GetParam(), truck, upgrade, seed);
            miles.push_back(run.miles);
            coins.push_back(run.coins);
            rollovers.push_back(run.rollovers);
        }
        std::sort(miles.begin(), miles.end());
        std::sort(coins.begin(), coins.end());
        std::sort(rollovers.begin(), rollovers.end());
        const RunResult result{miles[miles.size() / 2], coins[coins.size() / 2], rollovers[rollovers.size() / 2]};
        std::printf("location %d truck %2d at %d/%d/%d: %.2f miles (%.2f .. %.2f), %d coins, %d rollovers\n", GetParam(),
                    truck, upgrade, upgrade, upgrade, result.miles, miles.front(), miles.back(), result.coins,
                    result.rollovers);
        return medians[key] = result;
    }

    std::map<std::pair<int, int>, RunResult> medians;
};

// Not every truck is worth its price yet: the ladder says which checks each truck
// holds today (pays for its upgrades, no step down on the day it is bought, keeps
// up, earns as much, the share truck's bar) and its rollover ceilings, and this
// holds each truck to exactly those, so a retune may not lose what a rung holds.
TEST_P(TruckProgressionTest, EveryTruckHoldsWhatItsRungOfTheLadderSays) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "dozens of whole runs; the plain build drives them";
#endif
    const int location = GetParam();
    const RunResult first = median(1, 1);
    const RunResult firstFull = median(1, 5);
    float bestMiles = 0;
    int bestCoins = 0;
    for (const Rung& rung : kLadder) {
        const unsigned holds = location == 1 ? rung.atFirst : rung.atFifth;
        const RunResult base = median(rung.truck, 1);
        const RunResult full = median(rung.truck, 5);
        const std::string where = "truck " + std::to_string(rung.truck) + " at location " + std::to_string(location);
        if (holds & kPays) {
            EXPECT_GT(full.miles, base.miles) << where << " pays for its upgrades";
        }
        if (holds & kDayOne) {
            EXPECT_GE(base.miles, first.miles) << where << " on the day it is bought";
        }
        if (holds & kDayCoins) {
            EXPECT_GE(base.coins, first.coins) << where << " brings as many coins on the day it is bought";
        }
        if (holds & kKeepsUp) {
            EXPECT_GE(full.miles, kFurther * bestMiles) << where << " is visibly better, fully upgraded";
        }
        if (holds & kCoins) {
            EXPECT_GE(full.coins, bestCoins) << where << " earns as much, fully upgraded";
        }
        if (holds & kShare) {
            EXPECT_GE(base.miles, firstFull.miles) << where << " against truck 1 fully upgraded";
        }
        EXPECT_EQ(base.rollovers, 0) << where << " rolls over on the day it is bought";
        EXPECT_LE(full.rollovers, rolloverCeiling(location == 1 ? rung.rollsFirst : rung.rollsFifth))
            << where << " rolls over more often fully upgraded";
        if (rung.truck == kShareTruck) continue;  // the share truck sets no bar for the ladder
        bestMiles = std::max(bestMiles, full.miles);
        bestCoins = std::max(bestCoins, full.coins);
    }
}

INSTANTIATE_TEST_SUITE_P(Locations, TruckProgressionTest, ::testing::Values(1, 5));

} // namespace
