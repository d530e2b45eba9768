#pragma once
#include <string>

struct BalanceOptions;

// A simulated player from a fresh save: plays bot runs one after the other in
// one session of the game (a child process), as a player plays without closing
// the game, each run started the way --run starts one with its own seed, and
// between runs does what a thrifty player does through the game's own screens:
// unlocks every truck the rank and dollars allow (the truck panel's unlock),
// drives the newest unlocked truck at the newest open location, buys the
// cheapest next upgrade of that truck while the coins last (the truck panel's
// buy buttons), and repairs a wrecked truck on the map's repair overlay, paying
// when it has the dollars, otherwise waiting the repair time out. Missions, pay,
// experience and rank are settled by the results screen itself.
// progression.csv gets one row a run.
class ProgressionSim {
public:
    static constexpr const char* kFileName = "progression.csv";
    static const char* csvHeader();

    static bool run(const BalanceOptions& options, std::string& error);
};
