#pragma once
#include "run/TaggedRayCastCallback.h"

// Finds the truck body (tag 1) along a ray: where a picked-up barrel lands on
// the bed.
class NewCargoRayCastCallback : public TaggedRayCastCallback {
public:
    static constexpr int kAcceptedTag = 1;
    NewCargoRayCastCallback() : TaggedRayCastCallback(kAcceptedTag) {}
};
