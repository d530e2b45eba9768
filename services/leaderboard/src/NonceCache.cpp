/*
 * Remembers when each user and nonce pair was first claimed, under one mutex, and drops old pairs
 * during later claims.
 */
#include "NonceCache.h"

namespace leaderboard {

NonceCache::NonceCache(int windowSeconds) : window(windowSeconds), lastSweep(std::chrono::steady_clock::now()) {}

bool NonceCache::claim(const std::string& userId, const std::string& nonce) {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(mutex);
    if (now - lastSweep > std::chrono::seconds(5)) {
        for (auto it = seen.begin(); it != seen.end();) {
            if (now - it->second > window) it = seen.erase(it);
            else ++it;
        }
        lastSweep = now;
    }
    auto [it, inserted] = seen.try_emplace(userId + ":" + nonce, now);
    // An expired pair can remain until the next sweep, so it counts as new and its window
    // restarts.
    if (!inserted && now - it->second > window) {
        it->second = now;
        return true;
    }
    return inserted;
}

} // namespace leaderboard
