/*
 * Keeps the nearest hit whose fixture carries the accepted tag.
 */
#include "run/TaggedRayCastCallback.h"

#include "run/BodySprite.h"

float TaggedRayCastCallback::ReportFixture(b2Fixture* hit, const b2Vec2& hitPoint, const b2Vec2& hitNormal, float hitFraction) {
    // Hits come in no fixed order: 0.7, 0.4, 0.6 leaves 0.4. A negative closestFraction accepts
    // any first match.
    if (BodySprite::tagOf(hit) == acceptedTag_ && (hitFraction < closestFraction || closestFraction < 0)) {
        fixture = hit;
        point = hitPoint;
        normal = hitNormal;
        fraction = hitFraction;
        closestFraction = hitFraction;
    }
    return 1.0f;
}
