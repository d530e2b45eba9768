/*
 * Filters log lines by one process-wide atomic level and writes those that pass to stderr.
 */
#include "Log.h"

#include <atomic>
#include <cstdio>

namespace leaderboard {
namespace {
std::atomic<int> gLevel{static_cast<int>(LogLevel::Info)};
// Indexed by the LogLevel value and searched by parseLevel, so the order must match the enum.
const char* const kNames[] = {"error", "warning", "info", "debug"};
} // namespace

void Log::setLevel(LogLevel level) { gLevel = static_cast<int>(level); }

bool Log::parseLevel(const std::string& text, LogLevel& out) {
    for (int i = 0; i < 4; ++i) {
        if (text == kNames[i]) {
            out = static_cast<LogLevel>(i);
            return true;
        }
    }
    return false;
}

// Lower values are more severe: at Info (2), Warning (1) passes and Debug (3) is dropped.
bool Log::enabled(LogLevel level) { return static_cast<int>(level) <= gLevel.load(std::memory_order_relaxed); }

void Log::write(LogLevel level, const std::string& text) {
    if (!enabled(level)) return;
    // One fprintf per line so lines of parallel requests do not interleave.
    std::fprintf(stderr, "ridgehaul-leaderboard: %s: %s\n", kNames[static_cast<int>(level)], text.c_str());
}

} // namespace leaderboard
