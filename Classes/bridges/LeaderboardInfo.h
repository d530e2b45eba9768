#pragma once
#include <array>
#include <string>

// One leaderboard row as the host reports it.
struct LeaderboardInfo {
    static constexpr int kRowsPerBlock = 10;

    int rank = 0;
    std::string username;
    int score = 0;
    // 1 when the row holds data; anything else is an empty row that is not shown.
    int loaded = 0;

    bool isLoaded() const { return loaded == 1; }
};

// The block of ten rows handed to the leaderboard, in the host's order.
using LeaderboardRows = std::array<LeaderboardInfo, LeaderboardInfo::kRowsPerBlock>;
