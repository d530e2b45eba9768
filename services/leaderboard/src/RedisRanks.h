#pragma once
// Redis, the ranks: one sorted set (member = the player's name, score = the total) that
// can always be rebuilt from PostgreSQL. A key beside it says the set is complete; while
// it is missing (Redis restarted empty, or a write to it failed) the service ranks from
// PostgreSQL and a background thread rebuilds the set.
#include "PgStore.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace leaderboard {

enum class NonceResult { Fresh, Seen, Down };

class RedisRanks {
public:
    RedisRanks(std::string host, int port, std::string key, PgStore& store);
    ~RedisRanks();
    void start();  // the background thread that watches the set and rebuilds it
    void stop();

    // Writes follow a PostgreSQL commit. Totals only grow, so ZADD GT never lets an older
    // value (from a rebuild running at the same time) replace a newer one.
    void add(const std::string& name, int64_t total);
    void remove(const std::string& name);

    // Each read answers nothing (std::nullopt) when Redis is down or the set is not complete.
    std::optional<std::vector<BoardRow>> top(int limit);
    // found=false: no such member. Returns nullopt when Redis cannot answer.
    std::optional<bool> rankOf(const std::string& name, int64_t& rank, int64_t& score);
    std::optional<bool> around(const std::string& name, int span, std::vector<BoardRow>& rows);
    NonceResult claimNonce(const std::string& userId, const std::string& nonce, int seconds);

    bool up() const { return upFlag.load(); }
    bool ready() const { return readyFlag.load(); }
    uint64_t rebuilds() const { return rebuildCount.load(); }

private:
    void watch();
    void rebuild();
    std::optional<int64_t> higherCount(int64_t score);

    std::string host;
    int port;
    std::string key, readyKey, lockKey, noncePrefix;
    PgStore& store;
    std::atomic<bool> upFlag{false}, readyFlag{false}, dirty{false}, running{false};
    std::atomic<uint64_t> rebuildCount{0};
    std::thread watcher;
};

} // namespace leaderboard
