/*
 * Feeds a rollover counter whole paths of body angles and compares its final count with a table.
 * Each row gives turning points in radians, which are spread into a stream of small steps, so the
 * counter sees steady motion and not jumps.
 */
#include <gtest/gtest.h>

#include <vector>

#include "RolloverCounter.h"

namespace {

constexpr float kPi = 3.14159265f;

// The body's angle moved in even steps through the given turning points, a frame a step.
int rolloversAlong(const std::vector<float>& points) {
    RolloverCounter counter;
    // Each leg yields 40 angles and stops one step short of its end, which the next leg or the
    // final call supplies. A leg from 0 to 2 * kPi moves about 0.157 a frame.
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        for (int step = 0; step < 40; ++step) counter.onAngle(points[i] + (points[i + 1] - points[i]) * step / 40.0f);
    counter.onAngle(points.back());
    return counter.count();
}

struct Path {
    const char* what;
    std::vector<float> points;
    int rollovers;
};

} // namespace

TEST(RolloverCounter, CountsEveryTimeTheBodyWentOverAndCameBack) {
    const Path paths[] = {
        {"nose up and down on the hills", {0, 0.6f, -0.5f, 1.2f, 0}, 0},
        {"standing on its tail", {0, 0.5f * kPi, 0.1f}, 0},
        {"a backflip onto its wheels", {0, 2 * kPi}, 1},
        {"a front flip", {0.2f, 0.2f - 2 * kPi}, 1},
        {"three backflips in a row", {0, 6 * kPi}, 3},
        {"onto the roof, then tipped back", {0, 0.9f * kPi, 0.05f}, 1},
        {"onto the roof and left there", {0, kPi}, 0},
        {"rocking on the roof", {0, 0.8f * kPi, 1.2f * kPi, 0.8f * kPi, 1.2f * kPi, 2 * kPi}, 1},
        {"rocking near the wheels after a flip", {0, 2 * kPi, 2 * kPi + 0.3f, 2 * kPi - 0.3f, 2 * kPi + 0.3f}, 1},
        {"a backflip, then a front flip back", {0, 2 * kPi, 0}, 2},
        {"starting from a turned body", {4 * kPi, 4 * kPi + 0.4f}, 0},
    };
    for (const Path& p : paths) EXPECT_EQ(rolloversAlong(p.points), p.rollovers) << p.what;
}
