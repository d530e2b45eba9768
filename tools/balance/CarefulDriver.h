#pragma once

class PlayLayer;

// The careful style's foot, on top of the host's headless driver: before each
// frame it looks at the truck and lifts off the forward pedal (the touch the
// headless driver holds) when a hard landing is coming, then presses it again
// once a wheel is back on the ground.
class CarefulDriver {
public:
    // Downward speed, in meters a second, above which a landing counts as hard.
    static constexpr float kHardFallSpeed = 4.0f;

    void beforeFrame();
    bool isLifted() const { return lifted_; }
    long lifts() const { return lifts_; }

private:
    bool lifted_ = false;
    long lifts_ = 0;
};
