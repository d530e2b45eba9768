#pragma once
#include <string>

struct BalanceOptions;

// Simulated players from fresh saves, each in its own child process: one
// session of the game, as a player plays without closing it, each run started
// the way --run starts one with its own seed. Missions, pay, experience and
// rank are settled by the results screen itself; between runs the player acts
// through the game's own screens: unlocks every truck the rank and dollars
// allow (the truck panel's unlock), buys the cheapest next upgrade of the truck
// it drives next while the coins last (the panel's buy buttons) and takes a
// wrecked truck to the map's repair overlay. The player who plays for its
// missions (MissionPlayer in the run) keeps coins back for the power-ups its
// missions name, waits repairs out, and chooses the truck whose missions still
// pay and the location that paid best; the one who only drives takes the
// newest truck and location and pays for repairs when it can.
// progression.csv gets one row a run, player after player.
class ProgressionSim {
public:
    static constexpr const char* kFileName = "progression.csv";
    static const char* csvHeader();

    static bool run(const BalanceOptions& options, std::string& error);
};
