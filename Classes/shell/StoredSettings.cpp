#include "shell/StoredSettings.h"

#include <cmath>
#include <limits>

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

int StoredSettings::addToBalance(const char* key, double amount) {
    auto& store = engine::SettingsStore::shared();
    const int old = store.getIntegerForKey(key, 0);
    // Every int and every sum of two ints is exact in a double.
    double sum = std::trunc(static_cast<double>(old) + amount);
    if (std::isnan(sum)) sum = old;
    constexpr double kMost = std::numeric_limits<int>::max();
    const int value = sum <= 0 ? 0 : sum >= kMost ? std::numeric_limits<int>::max() : static_cast<int>(sum);
    store.setIntegerForKey(key, value);
    return value;
}

bool StoredSettings::writeFirstRunDefaults() {
    auto& store = engine::SettingsStore::shared();
    // Any number of at least 1 means they were written (another tool may have kept
    // it as 1.0 or 2.5); running them again would zero the player's balances.
    if (store.getFloatForKey(kDefaultsVersion, kDefaultsVersionFallback) >= 1) return false;
    store.setIntegerForKey(kCoins, 0);
    store.setIntegerForKey(kDollars, 0);
    store.setIntegerForKey(kNitrous, 0);
    store.setIntegerForKey(kXp, 0);
    store.setIntegerForKey(kXpLevel, 1);
    store.setIntegerForKey(kDefaultsVersion, 1);
    store.flush();
    return true;
}
