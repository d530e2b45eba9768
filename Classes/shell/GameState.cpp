/*
 * Holds a session's truck values and run state. setTruck matches a name to a table row, copies the
 * row into the members and calls resetTruckProperties, which blends each minimum and maximum by
 * the upgrade levels in the settings store. reset restores the run's values and leaves the truck,
 * the location and the missions list alone. It also zeroes copSpeed, so setTruck has to follow it
 * for the table's speed to be in place.
 */
#include "shell/GameState.h"

#include <strings.h>

#include "shell/StoredSettings.h"
#include "engine/io/SettingsStore.h"

namespace {
constexpr float kMaxUpgradeLevel = 5.0f;

// engineMin, engineMax, torqueMin, torqueMax, frictionMin, frictionMax, dampingMin,
// dampingMax, bodyDensity, nitrousStep, cargoDropOffsetX, wheelDensityFactor, copSpeed
constexpr TruckTable kTables[10] = {
    {22, 30, 5, 9, 0.2f, 5, 0.9f, 0.7f, 2, 10, 10, 1.0f, 4},
    {23, 35, 6, 15, 0.2f, 10, 0.9f, 0.7f, 2, 10, 10, 1.5f, 10},
    {20, 40, 5, 25, 0.2f, 15, 0.9f, 0.7f, 2, 10, 5, 1.5f, 10},
    {20, 50, 10, 25, 1.0f, 10, 0.9f, 0.7f, 2, 10, 5, 1.5f, 10},
    {15, 25, 20, 35, 2.0f, 5, 0.9f, 0.7f, 4, 10, 2, 1.5f, 11},
    {20, 35, 5, 15, 0.5f, 10, 0.9f, 0.7f, 2.5f, 10, 10, 1.2f, 12},
    {20, 40, 35, 45, 2.0f, 10, 0.9f, 0.7f, 2.5f, 10, -5, 1.2f, 10},
    {20, 40, 10, 20, 0.5f, 10, 0.9f, 0.7f, 3, 10, 10, 1.2f, 11},
    {25, 40, 12, 20, 0.5f, 10, 0.9f, 0.7f, 3, 10, 10, 1.2f, 10},
    {25, 40, 12, 20, 0.5f, 10, 0.9f, 0.7f, 3, 10, 10, 1.2f, 10},
};
} // namespace

TruckTable GameState::truck1() { return kTables[0]; }
TruckTable GameState::truck2() { return kTables[1]; }
TruckTable GameState::truck3() { return kTables[2]; }
TruckTable GameState::truck4() { return kTables[3]; }
TruckTable GameState::truck5() { return kTables[4]; }
TruckTable GameState::truck6() { return kTables[5]; }
TruckTable GameState::truck7() { return kTables[6]; }
TruckTable GameState::truck8() { return kTables[7]; }
TruckTable GameState::truck9() { return kTables[8]; }
TruckTable GameState::truck10() { return kTables[9]; }

GameState::GameState() {
    // Comes first because it zeroes copSpeed, which setTruck then takes from the table.
    reset();
    setTruck("truck1");
}

GameState::~GameState() { clearMissions(); }

// Empties the list only; the two mission counts are zeroed by reset.
void GameState::clearMissions() {
    missions.clear();
}

void GameState::reset() {
    copStartFactor = -2.5f;
    copUnit = 480.0f;
    copX = 0;
    copSpeed = 0;
    cameraLead = 0;
    accelerating = false;
    direction = 1;
    gameOver = false;
    resultsShown = false;
    health = 100.0f;
    nitrousTime = 0;
    nitrousActive = false;
    startX = 0;
    runCoins = 0;
    distance = 0;
    elapsed = 0;
    usedWrench = false;
    usedDoubler = false;
    usedNitrous = false;
    checkpointsPassed = 0;
    cargoDelivered = 0;
    caughtByCop = false;
    missionsComplete = 0;
    missionsTotal = 0;
}

// A field added to TruckTable must be copied here too, or the session keeps its old value.
void GameState::installTable(const TruckTable& t) {
    engineMin = t.engineMin;
    engineMax = t.engineMax;
    torqueMin = t.torqueMin;
    torqueMax = t.torqueMax;
    frictionMin = t.frictionMin;
    frictionMax = t.frictionMax;
    dampingMin = t.dampingMin;
    dampingMax = t.dampingMax;
    bodyDensity = t.bodyDensity;
    nitrousStep = t.nitrousStep;
    cargoDropOffsetX = t.cargoDropOffsetX;
    wheelDensityFactor = t.wheelDensityFactor;
    copSpeed = t.copSpeed;
}

void GameState::setTruck(const std::string& name) {
    // Stands only when no row matches, since a match replaces it from the table. An unknown name
    // also leaves truckNumber as it was, though truckName takes the new name.
    copSpeed = 10.0f;
    truckName = name;
    for (int n = 1; n <= 10; ++n) {
        std::string candidate = "truck" + std::to_string(n);
        if (strcasecmp(name.c_str(), candidate.c_str()) == 0) {
            installTable(kTables[n - 1]);
            truckNumber = n;
            break;
        }
    }
    resetTruckProperties(truckNumber);
}

// Here n selects only the stored levels; the ranges are those of the table already installed, so n
// should be the truck last set.
void GameState::resetTruckProperties(int n) {
    auto& store = engine::SettingsStore::shared();
    float engineLevel = static_cast<float>(
        store.getIntegerForKey(StoredSettings::truckEngineKey(n), StoredSettings::kUpgradeLevelFallback));
    float shocksLevel = static_cast<float>(
        store.getIntegerForKey(StoredSettings::truckShocksKey(n), StoredSettings::kUpgradeLevelFallback));
    float tiresLevel = static_cast<float>(
        store.getIntegerForKey(StoredSettings::truckTiresKey(n), StoredSettings::kUpgradeLevelFallback));
    // Each level adds a fifth of the range: truck 1 at engine level 2 gives 8 * 2 / 5 + 22 = 25.2,
    // and level 5 gives the full 30.
    motorSpeed = (engineMax - engineMin) * engineLevel / kMaxUpgradeLevel + engineMin;
    // The tires level drives both torque and friction.
    maxMotorTorque = (torqueMax - torqueMin) * tiresLevel / kMaxUpgradeLevel + torqueMin;
    wheelFriction = (frictionMax - frictionMin) * tiresLevel / kMaxUpgradeLevel + frictionMin;
    // The tables hold 0.9 as minimum and 0.7 as maximum, so better shocks lower this ratio.
    dampingRatio = (dampingMax - dampingMin) * shocksLevel / kMaxUpgradeLevel + dampingMin;
}
