#pragma once
#include <memory>
#include <string>
#include <vector>

class Achievement;

// One truck's physical table: the thirteen values of its row.
struct TruckTable {
    float engineMin, engineMax;
    float torqueMin, torqueMax;
    float frictionMin, frictionMax;
    float dampingMin, dampingMax;
    float bodyDensity;
    float nitrousStep;
    float cargoDropOffsetX;
    float wheelDensityFactor;
    float copSpeed;
};

// One play session, carried from the map to the results screen and back: the
// chosen location and truck, the truck's table and the values its upgrades give,
// the live state of a run and its statistics, and the truck's current missions.
class GameState {
public:
    GameState();
    virtual ~GameState();
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;

    // Live state and statistics back to their start values.
    void reset();
    // Chooses the truck by name, ignoring case; an unknown name keeps the table.
    void setTruck(const std::string& name);
    // Recomputes the derived values from the stored upgrade levels of truck n.
    void resetTruckProperties(int n);

    static TruckTable truck1();
    static TruckTable truck2();
    static TruckTable truck3();
    static TruckTable truck4();
    static TruckTable truck5();
    static TruckTable truck6();
    static TruckTable truck7();
    static TruckTable truck8();
    static TruckTable truck9();
    static TruckTable truck10();

    // Drops the missions held.
    void clearMissions();

    // Truck table (written by setTruck).
    float engineMin = 0, engineMax = 0;
    float torqueMin = 0, torqueMax = 0;
    float frictionMin = 0, frictionMax = 0;
    float dampingMin = 0, dampingMax = 0;
    float bodyDensity = 0;
    float nitrousStep = 0;
    float cargoDropOffsetX = 0;
    float wheelDensityFactor = 0;

    // Derived (written by resetTruckProperties).
    float motorSpeed = 0;
    float maxMotorTorque = 0;
    float wheelFriction = 0;
    float dampingRatio = 0;

    // Choice.
    int truckNumber = 1;
    std::string truckName = "truck1";
    int location = 0;

    // Live state of a run.
    float copStartFactor = -2.5f;
    float copUnit = 480.0f;
    float copX = 0;
    float copSpeed = 0;
    float cameraLead = 0;
    bool accelerating = false;
    int direction = 1;
    bool gameOver = false;
    bool resultsShown = false;
    float health = 100.0f;
    float nitrousTime = 0;
    bool nitrousActive = false;
    float startX = 0;

    // Run statistics.
    int runCoins = 0;
    float distance = 0;
    float elapsed = 0;
    bool usedWrench = false;
    bool usedDoubler = false;
    bool usedNitrous = false;
    int checkpointsPassed = 0;
    int cargoDelivered = 0;
    bool caughtByCop = false;

    // Missions of the chosen truck. Shared pointers, so the session can own
    // them without knowing the progress store's mission class.
    std::vector<std::shared_ptr<Achievement>> missions;
    int missionsComplete = 0;
    int missionsTotal = 0;

private:
    void installTable(const TruckTable& table);
};
