/*
 * Xorshift generator: next() advances state_, and the other draws scale its output.
 */
#include "engine/core/Random.h"

namespace engine {

std::uint32_t Random::next() {
    std::uint32_t x = state_;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state_ = x;
    return x;
}

std::uint32_t Random::nextBelow(std::uint32_t n) {
    if (n == 0) return 0;
    // The product's high half is below n: 0x80000000 times 6 gives 3.
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(next()) * n) >> 32);
}

// 24 bits fit a float exactly, so the result stays below 1.
float Random::nextFloat() { return static_cast<float>(next() >> 8) / 16777216.0f; }

Random& Random::shared() {
    static Random random(1);
    return random;
}

} // namespace engine
