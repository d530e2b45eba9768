#pragma once
#include <string>

#include "bridges/LeaderboardInfo.h"

// Answers of the leaderboard service, delivered on the engine's thread. Texts
// and rows are valid only for the duration of the call; copy what you keep.
class ScoreoidListener {
public:
    virtual ~ScoreoidListener() = default;
    virtual void userCreateSuccess(const std::string& first, const std::string& username, int score) = 0;
    virtual void userCreateError(const std::string& message) = 0;
    virtual void userDeleteSuccess() = 0;
    virtual void userDeleteError(const std::string& message) = 0;
    virtual void userRankLoaded(int rank, int score) = 0;
    virtual void leaderboardLoaded(const LeaderboardRows& rows) = 0;
};
