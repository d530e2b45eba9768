#pragma once
// The mixed traffic of the bench: in every ten requests three top-ten pages, three player
// ranks, one page around a player (the seven reads) and three score submissions, each
// signed as the player it is about.
#include "BenchSeeder.h"

#include <cstdint>
#include <string>

struct LoadFigures {
    uint64_t requests = 0, failures = 0;
    double seconds = 0, p50ms = 0, p99ms = 0;
    std::string failureKinds;  // status or client error: count
    double perSecond() const { return seconds > 0 ? static_cast<double>(requests) / seconds : 0; }
};

class BenchLoad {
public:
    // `connections` clients at once until `maxRequests` are answered or `maxSeconds` pass.
    static LoadFigures run(const std::string& baseUrl, const std::string& serverKey, int64_t players, uint64_t seed,
                           int connections, uint64_t maxRequests, double maxSeconds, int phase);
};
