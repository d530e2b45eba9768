#pragma once
#include <climits>

class b2Body;
class b2Fixture;

namespace engine {
class Node;
}

// How the driving screen finds the sprite of a physics body. A body (or one of
// its fixtures) carries the sprite it moves in its user data pointer; a fixture's
// own pointer wins over its body's, so a single body could hold parts with
// different roles.
class BodySprite {
public:
    static constexpr int kNoTag = INT_MIN;

    static engine::Node* of(const b2Body* body);
    static engine::Node* of(const b2Fixture* fixture);
    // The tag of the fixture's sprite, kNoTag when it has none.
    static int tagOf(const b2Fixture* fixture);
    static void attach(b2Body* body, engine::Node* sprite);
};
