#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "DriveStyle.h"

// The command line of ridgehaul-balance.
struct BalanceOptions {
    enum class Command { Sweep, Run, Progression, Merge, Report, Evaluate };

    Command command = Command::Sweep;
    int runs = 100;  // per configuration (progression: runs of the one player)
    std::vector<int> trucks = {1};
    std::vector<int> locations = {1};
    std::vector<std::array<int, 3>> levels = {{1, 1, 1}};  // engine, shocks, tires
    std::vector<DriveStyle> styles = {DriveStyle::Hold};
    unsigned seed = 1;
    int jobs = 0;  // 0: one per core
    std::string out = "balance";
    int shard = 1, shards = 1;
    float maxSeconds = 300;  // of game time, after which a run counts as still driving
    int progressionRuns = 0;  // a sweep that also simulates a player's progression
    // Progression: simulated players (each its own save and seeds), and whether
    // they play for their missions or only drive.
    int players = 1;
    bool missionPlayer = true;
    bool report = true;
    bool verbose = false;
    std::string assets;
    // Where each run's fresh save is made; empty: /dev/shm when there is one,
    // else the system's temporary directory.
    std::string scratch;
    std::vector<std::string> inputs;  // merge: shard directories (or runs.csv files); evaluate: the plan

    static std::optional<BalanceOptions> parse(int argc, char** argv, std::string& error);
    static std::string usage();
    long maxFrames() const;
};
