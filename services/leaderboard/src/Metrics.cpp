/*
 * Counts answered requests in fixed tables of atomics and renders them as Prometheus text. record
 * picks a status slot and a latency bucket and adds to them without a lock; render later reads the
 * same tables. The loads are relaxed and independent, so a scrape during traffic may catch a
 * request in one table and not yet in another.
 */
#include "Metrics.h"

#include <sstream>

namespace leaderboard {

// The order must match Route, since the enum value is the index; Route::Count has no entry here
// and must not be passed.
const char* Metrics::name(Route route) {
    static const char* const names[] = {"signup", "delete", "rank", "score", "top",
                                        "around", "healthz", "metrics", "preflight", "other"};
    return names[static_cast<int>(route)];
}

// Returns the position in kStatuses, or the extra last slot for a status not listed: 404 gives 6,
// 418 gives 12.
int Metrics::statusSlot(int status) {
    for (int i = 0; i < kStatusCount; ++i) {
        if (kStatuses[i] == status) return i;
    }
    return kStatusCount;  // any other status
}

void Metrics::record(Route route, int status, double seconds) {
    const int r = static_cast<int>(route);
    requests[r][statusSlot(status)].fetch_add(1, std::memory_order_relaxed);
    // Finds the first bound not below the time: 0.003 s lands in the 0.005 bucket, exactly 0.001 s
    // in the first, and 7 s passes them all into the last slot, shown as +Inf.
    size_t b = 0;
    while (b < kBuckets.size() && seconds > kBuckets[b]) ++b;
    latency[r][b].fetch_add(1, std::memory_order_relaxed);
    latencyMicros[r].fetch_add(static_cast<uint64_t>(seconds * 1e6), std::memory_order_relaxed);
}

std::string Metrics::render(bool postgresUp, bool redisUp, bool redisComplete, uint64_t rebuilds) const {
    std::ostringstream out;
    out << "# HELP ridgehaul_leaderboard_requests_total Requests answered, by route and status.\n"
           "# TYPE ridgehaul_leaderboard_requests_total counter\n";
    for (int r = 0; r < kRoutes; ++r) {
        for (int s = 0; s <= kStatusCount; ++s) {
            const uint64_t n = requests[r][s].load(std::memory_order_relaxed);
            if (n == 0) continue;
            out << "ridgehaul_leaderboard_requests_total{route=\"" << name(static_cast<Route>(r)) << "\",status=\""
                << (s < kStatusCount ? std::to_string(kStatuses[s]) : std::string("other")) << "\"} " << n << "\n";
        }
    }
    out << "# HELP ridgehaul_leaderboard_errors_total Requests answered with a 4xx or 5xx status, by route.\n"
           "# TYPE ridgehaul_leaderboard_errors_total counter\n";
    for (int r = 0; r < kRoutes; ++r) {
        uint64_t n = 0;
        for (int s = 0; s <= kStatusCount; ++s) {
            // The last slot is added whole, because the exact codes behind it were not kept.
            if (s == kStatusCount || kStatuses[s] >= 400) n += requests[r][s].load(std::memory_order_relaxed);
        }
        out << "ridgehaul_leaderboard_errors_total{route=\"" << name(static_cast<Route>(r)) << "\"} " << n << "\n";
    }
    out << "# HELP ridgehaul_leaderboard_request_seconds Time from request to answer, by route.\n"
           "# TYPE ridgehaul_leaderboard_request_seconds histogram\n";
    for (int r = 0; r < kRoutes; ++r) {
        const char* route = name(static_cast<Route>(r));
        uint64_t cumulative = 0;
        for (size_t b = 0; b <= kBuckets.size(); ++b) {
            // record adds to one bucket per request, while Prometheus expects each bucket to
            // include the smaller ones, so the sum is built here. Slots 2, 3, 1 come out as 2, 5,
            // 6.
            cumulative += latency[r][b].load(std::memory_order_relaxed);
            out << "ridgehaul_leaderboard_request_seconds_bucket{route=\"" << route << "\",le=\"";
            if (b < kBuckets.size()) out << kBuckets[b];
            else out << "+Inf";
            out << "\"} " << cumulative << "\n";
        }
        out << "ridgehaul_leaderboard_request_seconds_sum{route=\"" << route << "\"} "
            << static_cast<double>(latencyMicros[r].load(std::memory_order_relaxed)) / 1e6 << "\n";
        // Reusing the running sum keeps the count equal to the +Inf bucket, even if requests
        // arrive while rendering.
        out << "ridgehaul_leaderboard_request_seconds_count{route=\"" << route << "\"} " << cumulative << "\n";
    }
    out << "# HELP ridgehaul_leaderboard_store_up 1 when the store answers.\n"
           "# TYPE ridgehaul_leaderboard_store_up gauge\n"
           "ridgehaul_leaderboard_store_up{store=\"postgresql\"} "
        << (postgresUp ? 1 : 0) << "\nridgehaul_leaderboard_store_up{store=\"redis\"} " << (redisUp ? 1 : 0) << "\n";
    out << "# HELP ridgehaul_leaderboard_redis_ranks_complete 1 while ranks come from Redis, 0 while from PostgreSQL.\n"
           "# TYPE ridgehaul_leaderboard_redis_ranks_complete gauge\n"
           "ridgehaul_leaderboard_redis_ranks_complete "
        << (redisComplete ? 1 : 0) << "\n";
    out << "# HELP ridgehaul_leaderboard_redis_rebuilds_total Times this process rebuilt the ranks from PostgreSQL.\n"
           "# TYPE ridgehaul_leaderboard_redis_rebuilds_total counter\n"
           "ridgehaul_leaderboard_redis_rebuilds_total "
        << rebuilds << "\n";
    return out.str();
}

} // namespace leaderboard
