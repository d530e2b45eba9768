/*
 * Limits how often a key may act: its bucket refills by elapsed time when take() touches it, under
 * one mutex for the whole map.
 */
#include "TokenBuckets.h"

#include <cmath>

namespace leaderboard {

TokenBuckets::TokenBuckets(double r, double b) : rate(r), burst(b), lastSweep(std::chrono::steady_clock::now()) {}

bool TokenBuckets::take(const std::string& key, int& retryAfter) {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(mutex);
    if (now - lastSweep > std::chrono::seconds(10)) {
        for (auto it = buckets.begin(); it != buckets.end();) {
            const double seconds = std::chrono::duration<double>(now - it->second.at).count();
            // A bucket that would be full by now equals a new one, so erasing it changes no
            // answer.
            if (it->second.tokens + seconds * rate >= burst) it = buckets.erase(it);
            else ++it;
        }
        lastSweep = now;
    }
    auto [it, inserted] = buckets.try_emplace(key, Bucket{burst, now});
    Bucket& b = it->second;
    if (!inserted) {
        const double seconds = std::chrono::duration<double>(now - b.at).count();
        b.tokens = std::min(burst, b.tokens + seconds * rate);
        b.at = now;
    }
    if (b.tokens >= 1.0) {
        b.tokens -= 1.0;
        return true;
    }
    // With 0.25 tokens left and a rate of 0.5, the wait is 0.75 / 0.5 = 1.5, rounded up to 2.
    retryAfter = static_cast<int>(std::ceil((1.0 - b.tokens) / rate));
    if (retryAfter < 1) retryAfter = 1;
    return false;
}

} // namespace leaderboard
