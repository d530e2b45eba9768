#pragma once
#include <box2d/box2d.h>

// Finds the truck body (tag 1) along a ray: where a picked-up barrel lands on
// the bed. Same rules as the ground ray: every fixture is examined, the nearest
// accepted hit wins.
class NewCargoRayCastCallback : public b2RayCastCallback {
public:
    static constexpr int kAcceptedTag = 1;

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override;

    float closestFraction = 1.0f;
    b2Fixture* fixture = nullptr;
    b2Vec2 point{0, 0};
    b2Vec2 normal{0, 0};
    float fraction = 0;
};
