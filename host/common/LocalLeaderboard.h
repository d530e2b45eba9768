#pragma once
#include <optional>
#include <string>
#include <vector>

#include "bridges/LeaderboardInfo.h"

// The desktop's own leaderboard: users and scores kept in one JSON file in the
// writable directory, ranked by score (ties share a rank).
class LocalLeaderboard {
public:
    struct Result {
        bool ok = false;
        std::string message;  // why it failed
    };

    explicit LocalLeaderboard(std::string path);

    // The online service's address a leaderboard file names under "url" ("" when none);
    // such a file may hold no users, and a local board keeps the address when it writes.
    static std::string serviceUrl(const std::string& path);

    // The name a user is kept under: `username` without surrounding blanks.
    static std::string keptName(const std::string& username);
    // A new user; names are unique whatever their case.
    Result createUser(const std::string& userId, const std::string& username, int score);
    Result deleteUser(const std::string& username);
    // Sets the user's score to `total`; an unknown user is added.
    void submitScore(const std::string& userId, const std::string& username, int total);
    // 1 + the number of users with a higher score; 0 for an unknown user.
    int rankOf(const std::string& username) const;
    std::optional<int> scoreOf(const std::string& username) const;
    // The best `count` users, best first, as loaded rows.
    std::vector<LeaderboardInfo> top(std::size_t count = 10) const;

    std::size_t size() const { return users_.size(); }
    const std::string& path() const { return path_; }

private:
    struct User {
        std::string id;
        std::string name;
        int score = 0;
    };

    void load();
    bool save() const;
    const User* find(const std::string& username) const;
    int rankOfScore(int score) const;

    std::string path_;
    std::string serviceUrl_;  // kept as read
    std::vector<User> users_;  // in the order they signed up; the earlier wins a tie in the listing
    bool unreadable_ = false;  // the file is there but could not be read: never written over
};
