#include "RolloverCounter.h"

#include <cmath>

namespace {
constexpr float kPi = 3.14159265f;
// Past 135 degrees the body is on its roof; under 45 degrees it is back on its
// wheels. The gap between the two keeps a body rocking about either from
// counting twice.
constexpr float kOver = 0.75f * kPi;
constexpr float kBack = 0.25f * kPi;
} // namespace

void RolloverCounter::onAngle(float radians) {
    const float tilt = std::abs(std::remainder(radians, 2.0f * kPi));
    if (tilt > kOver) {
        upsideDown_ = true;
    } else if (upsideDown_ && tilt < kBack) {
        upsideDown_ = false;
        ++count_;
    }
}
