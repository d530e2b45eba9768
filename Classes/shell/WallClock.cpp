/*
 * Reads the time from a replaceable function when one is set, otherwise from the system clock.
 */
#include "shell/WallClock.h"

#include <chrono>

namespace {
std::function<std::int64_t()>& source() {
    // Built on first use, so it is ready even for calls made during static initialisation.
    static std::function<std::int64_t()> s;
    return s;
}
} // namespace

std::int64_t WallClock::now() {
    if (source()) return source()();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void WallClock::setSource(std::function<std::int64_t()> s) { source() = std::move(s); }
