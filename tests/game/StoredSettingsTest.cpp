#include <gtest/gtest.h>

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
    store.setBoolForKey(StoredSettings::truckUnlockedKey(1), false);
    EXPECT_TRUE(StoredSettings::isTruckUnlocked(1));
    EXPECT_FALSE(StoredSettings::isTruckUnlocked(7));
    store.setBoolForKey(StoredSettings::truckUnlockedKey(7), true);
    EXPECT_TRUE(StoredSettings::isTruckUnlocked(7));
}
