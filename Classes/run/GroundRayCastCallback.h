#pragma once
#include <box2d/box2d.h>

// Finds the closest piece of ground (tag 3) along a ray. Every fixture is looked
// at (the answer is always 1, so the ray goes on), and the nearest accepted one
// wins; the police car and nitrous use it to sit on the hills.
class GroundRayCastCallback : public b2RayCastCallback {
public:
    static constexpr int kAcceptedTag = 3;

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override;

    float closestFraction = 1.0f;
    b2Fixture* fixture = nullptr;
    b2Vec2 point{0, 0};
    b2Vec2 normal{0, 0};
    float fraction = 0;
};
