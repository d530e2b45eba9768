#pragma once
// Counters for /metrics in Prometheus' text format: requests and errors by route and
// status, a latency histogram by route, and the state of the two stores.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace leaderboard {

enum class Route { SignUp, Delete, Rank, Score, Top, Around, Health, Metrics, Preflight, Other, Count };

class Metrics {
public:
    static constexpr std::array<double, 10> kBuckets = {0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.25, 1, 5};
    void record(Route route, int status, double seconds);
    std::string render(bool postgresUp, bool redisUp, bool redisComplete, uint64_t rebuilds) const;
    static const char* name(Route route);

private:
    static constexpr int kRoutes = static_cast<int>(Route::Count);
    static constexpr int kStatusClasses = 6;  // 1xx .. 5xx, by the hundred
    static int statusSlot(int status);
    static constexpr int kStatuses[] = {200, 201, 204, 400, 401, 403, 404, 409, 413, 429, 500, 503};
    static constexpr int kStatusCount = sizeof kStatuses / sizeof kStatuses[0];
    std::array<std::array<std::atomic<uint64_t>, kStatusCount + 1>, kRoutes> requests{};
    std::array<std::array<std::atomic<uint64_t>, kBuckets.size() + 1>, kRoutes> latency{};
    std::array<std::atomic<uint64_t>, kRoutes> latencyMicros{};
};

} // namespace leaderboard
