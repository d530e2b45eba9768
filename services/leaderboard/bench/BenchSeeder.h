#pragma once
// Seeds the bench's players straight into the stores, as fast as they take them:
// PostgreSQL by COPY, Redis by pipelined ZADDs. Each player's secret is derived from the
// server key exactly as the service derives it, so the load can sign as any of them.
#include <cstdint>
#include <string>

struct BenchPlayer {
    std::string userId, name, secret;
    int64_t total = 0;
};

class BenchSeeder {
public:
    static std::string userIdOf(int64_t i);
    static std::string nameOf(int64_t i);
    static int64_t scoreOf(int64_t i, uint64_t seed);
    static std::string secretOf(const std::string& serverKey, const std::string& userId);
    // Writes `players` users (ids, names and scores from the functions above). False with a message on failure.
    static bool seed(const std::string& conninfo, const std::string& redisHost, int redisPort,
                     const std::string& redisKey, const std::string& serverKey, int64_t players, uint64_t seed,
                     std::string& error);
};
