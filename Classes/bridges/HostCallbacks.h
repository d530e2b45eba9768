#pragma once
#include <string>
#include <vector>

#include "bridges/LeaderboardInfo.h"

// The host's answers in native form. The exported JNI entry points convert
// their Java arguments and call these; the desktop stand-ins call them
// directly. They must be called on the engine's thread, one at a time, and
// return after the listener has handled the answer. Names and messages are cut
// to HostText's lengths first.
class HostCallbacks {
public:
    // Adds `amount` (any value) to the coin balance and flushes.
    static void addCoins(int amount);

    static void fbShareSuccess();
    static void fbShareError(const std::string& message);
    static void fbUserInfoSuccess(const std::string& uid, const std::string& username);

    static void scoreoidUserCreateSuccess(const std::string& first, const std::string& username, int score);
    static void scoreoidUserCreateError(const std::string& message);
    static void scoreoidUserDeleteSuccess();
    static void scoreoidUserDeleteError(const std::string& message);
    static void scoreoidUserRankLoaded(int rank, int score);
    static void scoreoidLeaderboardLoaded(const LeaderboardRows& rows);
    // The first ten of `rows` fill the block; rows the list does not fill stay empty.
    static void scoreoidLeaderboardLoaded(const std::vector<LeaderboardInfo>& rows);

    static void newsletterEmailSuccess(const std::string& message);
    static void newsletterEmailError(const std::string& message);
};
