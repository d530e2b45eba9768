/*
 * Holds a touch's start, previous and current positions; moveTo() shifts current into previous and
 * leaves the start alone.
 */
#pragma once
#include "engine/core/Geometry.h"

namespace engine {

// One finger (or the mouse) in design points, origin bottom-left.
class Touch {
public:
    Touch(int id, Vec2 location) : id_(id), location_(location), previous_(location), start_(location) {}
    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }
    void moveTo(Vec2 location) {
        // Must come before the overwrite, or getDelta() would be zero: at (10, 5), moving to (13,
        // 9) gives (3, 4).
        previous_ = location_;
        location_ = location;
    }

private:
    int id_;
    Vec2 location_, previous_, start_;
};

} // namespace engine
