#include "shell/StoredSettings.h"

#include "engine/io/SettingsStore.h"

namespace {
std::string truckKey(int truck, const char* suffix) {
    return "truck" + std::to_string(truck) + suffix;
}
} // namespace

std::string StoredSettings::truckEngineKey(int truck) { return truckKey(truck, "_engine"); }
std::string StoredSettings::truckShocksKey(int truck) { return truckKey(truck, "_shocks"); }
std::string StoredSettings::truckTiresKey(int truck) { return truckKey(truck, "_tires"); }
std::string StoredSettings::truckUnlockedKey(int truck) { return truckKey(truck, "_unlocked"); }

bool StoredSettings::isTruckUnlocked(int truck) {
    return truck == 1 ||
           engine::SettingsStore::shared().getBoolForKey(truckUnlockedKey(truck), kUnlockedFallback);
}

bool StoredSettings::writeFirstRunDefaults() {
    auto& store = engine::SettingsStore::shared();
    if (store.getIntegerForKey(kDefaultsVersion, kDefaultsVersionFallback) >= 1) return false;
    store.setIntegerForKey(kCoins, 0);
    store.setIntegerForKey(kDollars, 0);
    store.setIntegerForKey(kNitrous, 0);
    store.setIntegerForKey(kXp, 0);
    store.setIntegerForKey(kXpLevel, 1);
    store.setIntegerForKey(kDefaultsVersion, 1);
    store.flush();
    return true;
}
