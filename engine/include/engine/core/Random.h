#pragma once
#include <cstdint>

namespace engine {

// Small seedable 32-bit generator (xorshift32), so a run with the same seed repeats.
class Random {
public:
    explicit Random(std::uint32_t seed = 1) { setSeed(seed); }
    void setSeed(std::uint32_t seed) { state_ = seed ? seed : 0x9E3779B9u; }
    std::uint32_t next();
    // Uniform in [0, n); 0 when n is 0.
    std::uint32_t nextBelow(std::uint32_t n);
    // Uniform in [0, 1).
    float nextFloat();

    // The process-wide source the game draws from; the host seeds it.
    static Random& shared();

private:
    std::uint32_t state_ = 1;
};

} // namespace engine
