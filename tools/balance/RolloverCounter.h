#pragma once

// Counts how often a truck's body went over and came back onto its wheels: a
// backflip, a front flip, or a roll onto the roof that a tilt of the phone
// undid. A truck that cartwheels down the road can still go far, so distance
// alone hides it; this number shows it.
class RolloverCounter {
public:
    // The body's angle this frame, in radians, as Box2D keeps it (not folded).
    void onAngle(float radians);
    int count() const { return count_; }

private:
    bool upsideDown_ = false;
    int count_ = 0;
};
