/*
 * Covers the StoredSettings helpers that sit on top of the shared settings store: building
 * per-truck key names, reading unlock flags and adding to balances. The tests write starting
 * values straight into the store and then call the helpers, so both sides must agree on the key
 * text.
 */
#include <gtest/gtest.h>

#include <limits>

#include "EngineTest.h"
#include "shell/StoredSettings.h"
#include "engine/io/SettingsStore.h"

class StoredSettingsTest : public EngineTest {};

TEST_F(StoredSettingsTest, PerTruckKeysHaveNoLeadingZeros) {
    EXPECT_EQ(StoredSettings::truckEngineKey(1), "truck1_engine");
    EXPECT_EQ(StoredSettings::truckTiresKey(10), "truck10_tires");
    EXPECT_EQ(StoredSettings::truckShocksKey(3), "truck3_shocks");
    EXPECT_EQ(StoredSettings::truckUnlockedKey(7), "truck7_unlocked");
}

TEST_F(StoredSettingsTest, TruckOneIsAlwaysUnlocked) {
    auto& store = engine::SettingsStore::shared();
    EXPECT_TRUE(StoredSettings::isTruckUnlocked(1));
    // Even a stored false does not lock truck 1, while truck 7 with nothing stored reads as
    // locked.
    store.setBoolForKey(StoredSettings::truckUnlockedKey(1), false);
    EXPECT_TRUE(StoredSettings::isTruckUnlocked(1));
    EXPECT_FALSE(StoredSettings::isTruckUnlocked(7));
    store.setBoolForKey(StoredSettings::truckUnlockedKey(7), true);
    EXPECT_TRUE(StoredSettings::isTruckUnlocked(7));
}

// Balances and counts stop at the integer limit and at zero instead of wrapping.
TEST_F(StoredSettingsTest, BalancesSaturateAtTheIntegerLimitAndAtZero) {
    constexpr int kMost = std::numeric_limits<int>::max();
    const struct {
        const char* key;
        int start;
        // The amount is a double, so 1e12 * 0.75 arrives whole and is clamped after the sum.
        // Fractions are dropped from the total: 100 + 227.75 gives 327. A negative start is lifted
        // too, as -4 + 1 ends at 0.
        double amount;
        int expected;
    } cases[] = {
        {StoredSettings::kCoins, kMost - 5, 250, kMost},
        {StoredSettings::kCoins, kMost, kMost, kMost},
        {StoredSettings::kCoins, 120, -50, 70},
        {StoredSettings::kDollars, kMost, 1, kMost},
        {StoredSettings::kDollars, 3, -5, 0},
        {StoredSettings::kXp, kMost - 10, 1e12 * 0.75, kMost},
        {StoredSettings::kXp, 100, 37 * 0.75 + 200, 327},
        {StoredSettings::kNitrous, kMost, 1, kMost},
        {StoredSettings::kDoubler, 0, -1, 0},
        {StoredSettings::kWrenchs, -4, 1, 0},
    };
    auto& store = engine::SettingsStore::shared();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.start) + " + " + std::to_string(c.amount));
        store.setIntegerForKey(c.key, c.start);
        EXPECT_EQ(StoredSettings::addToBalance(c.key, c.amount), c.expected);
        // The fallback of -1 tells a stored 0 from a key that was never written.
        EXPECT_EQ(store.getIntegerForKey(c.key, -1), c.expected);
    }
}
