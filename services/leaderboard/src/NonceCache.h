#pragma once
// The nonces this process has seen inside the signing window. Redis holds them for every
// process behind the balancer; this cache answers alone while Redis is away.
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace leaderboard {

class NonceCache {
public:
    explicit NonceCache(int windowSeconds);
    // True the first time a (user, nonce) is seen inside the window.
    bool claim(const std::string& userId, const std::string& nonce);

private:
    std::chrono::seconds window;
    std::mutex mutex;
    std::unordered_map<std::string, std::chrono::steady_clock::time_point> seen;
    std::chrono::steady_clock::time_point lastSweep;
};

} // namespace leaderboard
