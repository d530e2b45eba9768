#pragma once
#include "run/TaggedRayCastCallback.h"

// Finds the closest piece of ground (tag 3) along a ray; the police car and
// nitrous use it to sit on the hills.
class GroundRayCastCallback : public TaggedRayCastCallback {
public:
    static constexpr int kAcceptedTag = 3;
    GroundRayCastCallback() : TaggedRayCastCallback(kAcceptedTag) {}
};
