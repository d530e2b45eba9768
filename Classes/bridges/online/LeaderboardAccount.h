#pragma once
#include <optional>
#include <string>

// The player's account at the online leaderboard: the id and the secret the
// service answered at sign-up. The secret signs every later request, so it is
// kept apart from the settings, in a file of its own (mode 0600) inside a folder
// only the player can enter (mode 0700), and never logged.
class LeaderboardAccount {
public:
    struct Entry {
        std::string service;  // the base address it belongs to
        std::string userId;
        std::string name;
        std::string secret;
    };

    static constexpr const char* kFolder = "leaderboard-private";
    static constexpr const char* kFile = "account.json";

    // `dataDir` is the writable folder, ending in '/'.
    explicit LeaderboardAccount(std::string dataDir);

    // The account kept for `service`, or nullopt (none, another service's, or damaged).
    std::optional<Entry> load(const std::string& service) const;
    bool save(const Entry& entry, std::string* error = nullptr) const;
    void forget() const;

    std::string path() const { return folder_ + kFile; }

private:
    bool makeFolder(std::string* error) const;

    std::string folder_;
};
