#pragma once
#include <cstdint>
#include <functional>

// Whole seconds since the Unix epoch, the clock of the repair deadline. Tests
// may put a fixed clock in its place so a countdown does not tick under them.
class WallClock {
public:
    static std::int64_t now();
    // An empty function restores the system clock.
    static void setSource(std::function<std::int64_t()> source);
};
