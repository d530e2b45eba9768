/*
 * Drives GameState through truck choice, stored upgrades and reset, then checks the Truck
 * descriptors and their lookup by level. Upgrade levels are written to the shared settings store
 * first, and setTruck then works out the driving values from them and the truck's own ranges. A
 * value runs from its minimum to its maximum as min + (max - min) * level / 5.
 */
#include <gtest/gtest.h>

#include "EngineTest.h"
#include "shell/GameState.h"
#include "shell/StoredSettings.h"
#include "shell/Truck.h"
#include "engine/io/SettingsStore.h"

class GameStateTest : public EngineTest {};

// There is no setTruck call here, so the constructor alone has to select truck1 and fill in its
// values.
TEST_F(GameStateTest, TruckOneAtDefaultLevelsGetsItsBaseValues) {
    GameState state;
    EXPECT_EQ(state.truckNumber, 1);
    EXPECT_EQ(state.truckName, "truck1");
    EXPECT_EQ(state.location, 0);
    EXPECT_NEAR(state.motorSpeed, 23.6f, 1e-4);
    EXPECT_NEAR(state.maxMotorTorque, 5.8f, 1e-4);
    EXPECT_NEAR(state.wheelFriction, 1.16f, 1e-4);
    EXPECT_NEAR(state.dampingRatio, 0.86f, 1e-4);
    EXPECT_FLOAT_EQ(state.copSpeed, 4);
}

TEST_F(GameStateTest, EveryTruckAtFullUpgradesGetsItsMaxima) {
    auto& store = engine::SettingsStore::shared();
    for (int n = 1; n <= 10; ++n) {
        // Level 5 is the top step: level / 5 becomes 1 and the formula gives exactly the maximum.
        store.setIntegerForKey(StoredSettings::truckEngineKey(n), 5);
        store.setIntegerForKey(StoredSettings::truckShocksKey(n), 5);
        store.setIntegerForKey(StoredSettings::truckTiresKey(n), 5);
    }
    GameState state;
    for (int n = 1; n <= 10; ++n) {
        state.setTruck("truck" + std::to_string(n));
        SCOPED_TRACE(n);
        EXPECT_EQ(state.truckNumber, n);
        EXPECT_FLOAT_EQ(state.motorSpeed, state.engineMax);
        EXPECT_FLOAT_EQ(state.maxMotorTorque, state.torqueMax);
        EXPECT_FLOAT_EQ(state.wheelFriction, state.frictionMax);
        EXPECT_FLOAT_EQ(state.dampingRatio, state.dampingMax);
    }
}

TEST_F(GameStateTest, UpgradeLevelsEachDriveTheirOwnValue) {
    auto& store = engine::SettingsStore::shared();
    store.setIntegerForKey("truck10_engine", 3);
    store.setIntegerForKey("truck10_tires", 2);
    GameState state;
    state.setTruck("truck10");
    // Engine level 3 gives 15 * 3 / 5 + 25 = 34. The divisor is a float because integer division
    // would cut the torque step below from 3.2 to 3.
    EXPECT_FLOAT_EQ(state.motorSpeed, (40 - 25) * 3 / 5.0f + 25);
    // The tire level drives two values: torque 8 * 2 / 5 + 12 = 15.2 and friction 9.5 * 2 / 5 +
    // 0.5 = 4.3.
    EXPECT_FLOAT_EQ(state.maxMotorTorque, (20 - 12) * 2 / 5.0f + 12);
    EXPECT_FLOAT_EQ(state.wheelFriction, (10 - 0.5f) * 2 / 5.0f + 0.5f);
    // No shocks level was stored, so it counts as 1. Damping falls as the level rises, here from
    // 0.9 to 0.86.
    EXPECT_FLOAT_EQ(state.dampingRatio, (0.7f - 0.9f) * 1 / 5.0f + 0.9f);
}

TEST_F(GameStateTest, SetTruckIgnoresCaseAndKeepsTheNameAsWritten) {
    GameState state;
    state.setTruck("TRUCK4");
    EXPECT_EQ(state.truckNumber, 4);
    EXPECT_EQ(state.truckName, "TRUCK4");
    EXPECT_FLOAT_EQ(state.engineMax, 50);
    EXPECT_FLOAT_EQ(state.copSpeed, 10);
}

TEST_F(GameStateTest, UnknownTruckNameKeepsTheTableAndSetsCopSpeedTen) {
    GameState state;
    state.setTruck("truck5");
    // Checked first so that the 10 expected later is known to be a change and not a value left
    // from truck5.
    ASSERT_FLOAT_EQ(state.copSpeed, 11);
    state.setTruck("truck11");
    // After an unknown name the number and the table values still belong to truck5 while truckName
    // holds the new text, so the two can disagree.
    EXPECT_EQ(state.truckNumber, 5);
    EXPECT_EQ(state.truckName, "truck11");
    EXPECT_FLOAT_EQ(state.bodyDensity, 4);
    EXPECT_FLOAT_EQ(state.copSpeed, 10);
}

TEST_F(GameStateTest, ResetClearsTheRunButNotTheChoice) {
    GameState state;
    state.setTruck("truck6");
    state.location = 3;
    // The run fields get values that differ from the ones expected after reset, so a field that
    // reset skips shows up.
    state.copSpeed = 30;
    state.distance = 4.5f;
    state.health = 20;
    state.direction = -1;
    state.gameOver = state.resultsShown = state.usedDoubler = state.caughtByCop = true;
    state.checkpointsPassed = 4;
    state.missionsTotal = 3;
    state.reset();
    // The speed goes to 0 and not to truck6's own 12.
    EXPECT_FLOAT_EQ(state.copSpeed, 0);
    EXPECT_FLOAT_EQ(state.distance, 0);
    EXPECT_FLOAT_EQ(state.health, 100);
    EXPECT_EQ(state.direction, 1);
    EXPECT_FALSE(state.gameOver || state.resultsShown || state.usedDoubler || state.caughtByCop);
    EXPECT_EQ(state.checkpointsPassed, 0);
    EXPECT_EQ(state.missionsTotal, 0);
    EXPECT_FLOAT_EQ(state.copStartFactor, -2.5f);
    EXPECT_FLOAT_EQ(state.copUnit, 480);
    EXPECT_EQ(state.truckNumber, 6);
    EXPECT_EQ(state.location, 3);
    EXPECT_FLOAT_EQ(state.bodyDensity, 2.5f);
    // Only the next setTruck brings the police speed back.
    state.setTruck(state.truckName);
    EXPECT_FLOAT_EQ(state.copSpeed, 12);
}

TEST(Truck, DescriptorsFollowTheProgression) {
    struct Row {
        int n, rank, price;
        bool offer;
    };
    // Numbers outside 1 to 10, here 0 and 11, give a descriptor of zeros. Truck 7 has rank 0 as
    // well but is marked as an offer.
    const Row rows[] = {{1, 0, 0, false},  {2, 4, 10, false},  {5, 13, 15, false}, {7, 0, 0, true},
                        {8, 2, 5, false},  {10, 23, 30, false}, {0, 0, 0, false},   {11, 0, 0, false}};
    for (const Row& r : rows) {
        Truck t(r.n);
        SCOPED_TRACE(r.n);
        EXPECT_EQ(t.unlockRank, r.rank);
        EXPECT_EQ(t.unlockPrice, r.price);
        EXPECT_EQ(t.offerOnly, r.offer);
    }
}

TEST(Truck, UnlockTruckAtLevel) {
    EXPECT_EQ(Truck::unlockTruckAtLevel(23), 10);
    EXPECT_EQ(Truck::unlockTruckAtLevel(2), 8);
    // A level that unlocks nothing gives -1.
    EXPECT_EQ(Truck::unlockTruckAtLevel(3), -1);
    // Trucks 1 and 7 both have rank 0, and the lookup answers 7.
    EXPECT_EQ(Truck::unlockTruckAtLevel(0), 7);
    EXPECT_EQ(Truck::unlockTruckAtLevel(13), 5);
}
