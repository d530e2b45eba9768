/*
 * Links physics bodies to scene nodes through Box2D's user data pointer, where zero means no
 * sprite.
 */
#include "run/BodySprite.h"

#include <box2d/box2d.h>

#include "engine/scene/Node.h"

engine::Node* BodySprite::of(const b2Body* body) {
    if (!body) return nullptr;
    return reinterpret_cast<engine::Node*>(const_cast<b2Body*>(body)->GetUserData().pointer);
}

engine::Node* BodySprite::of(const b2Fixture* fixture) {
    if (!fixture) return nullptr;
    auto* f = const_cast<b2Fixture*>(fixture);
    // A zero pointer means the fixture has no sprite of its own.
    if (f->GetUserData().pointer) return reinterpret_cast<engine::Node*>(f->GetUserData().pointer);
    return of(fixture->GetBody());
}

int BodySprite::tagOf(const b2Fixture* fixture) {
    const engine::Node* sprite = of(fixture);
    return sprite ? sprite->getTag() : kNoTag;
}

void BodySprite::attach(b2Body* body, engine::Node* sprite) {
    // Only the address is stored; a null sprite clears the link.
    if (body) body->GetUserData().pointer = reinterpret_cast<uintptr_t>(sprite);
}
