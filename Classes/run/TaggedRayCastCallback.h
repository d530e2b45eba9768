#pragma once
#include <box2d/box2d.h>

// Finds the closest fixture of one tag along a ray. Every fixture is looked at
// (the answer is always 1, so the ray goes on), and the nearest accepted one wins.
class TaggedRayCastCallback : public b2RayCastCallback {
public:
    explicit TaggedRayCastCallback(int acceptedTag) : acceptedTag_(acceptedTag) {}

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override;

    float closestFraction = 1.0f;
    b2Fixture* fixture = nullptr;
    b2Vec2 point{0, 0};
    b2Vec2 normal{0, 0};
    float fraction = 0;

private:
    int acceptedTag_;
};
