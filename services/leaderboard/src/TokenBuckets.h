#pragma once
// Token buckets by key (a client address, a user id): `rate` tokens a second up to `burst`.
// Buckets that have filled up again are dropped, so a flood of addresses cannot grow the map for ever.
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace leaderboard {

class TokenBuckets {
public:
    TokenBuckets(double rate, double burst);
    // Takes one token; false when the bucket is empty. `retryAfter` is then the whole
    // seconds until one is back.
    bool take(const std::string& key, int& retryAfter);

private:
    struct Bucket {
        double tokens;
        std::chrono::steady_clock::time_point at;
    };
    double rate, burst;
    std::mutex mutex;
    std::unordered_map<std::string, Bucket> buckets;
    std::chrono::steady_clock::time_point lastSweep;
};

} // namespace leaderboard
