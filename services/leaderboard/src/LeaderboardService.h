#pragma once
// The leaderboard's rules, between the HTTP front and the two stores: sign-up, deletion,
// ranks, submissions and the pages of the board, and the check of a signed request.
#include "Answer.h"
#include "Config.h"
#include "NonceCache.h"
#include "PgStore.h"
#include "RedisRanks.h"
#include "RequestDecoder.h"

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace leaderboard {

class LeaderboardService {
public:
    LeaderboardService(const Config& config, PgStore& store, RedisRanks& ranks);

    // The per-user secret: HMAC-SHA256 of the user id under the server key, as hex. The
    // database keeps only its SHA-256, so a copy of the database alone signs nothing.
    std::string secretFor(const std::string& userId) const;

    // Checks the Authorization header of a signed request; on success `userId` is the signer
    // and the answer's status is 0.
    Answer authenticate(const std::string& method, const std::string& target, const std::string& body,
                        const std::string& header, std::string& userId);

    Answer signUp(const std::string& body);
    Answer deleteUser(const std::string& userId, const std::string& name);
    Answer rank(const std::string& name);
    Answer submit(const std::string& userId, const std::string& body);
    Answer top(const std::string& limitText);
    Answer around(const std::string& name, const std::string& spanText);

    bool postgresUp() const { return pgUp.load(); }
    void notePostgres(bool up) { pgUp = up; }

private:
    Answer down() const;
    Answer rowsAnswer(const std::vector<BoardRow>& rows) const;
    bool knownUser(const std::string& userId, StoreResult& result);
    void forgetUser(const std::string& userId);

    const Config& config;
    PgStore& store;
    RedisRanks& ranks;
    NonceCache nonces;
    std::atomic<bool> pgUp{true};
    // Users whose secret hash was found recently, so signed reads need no PostgreSQL trip.
    std::mutex usersMutex;
    std::unordered_map<std::string, std::chrono::steady_clock::time_point> verifiedUsers;
};

} // namespace leaderboard
