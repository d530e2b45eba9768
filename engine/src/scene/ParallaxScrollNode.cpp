#include "engine/scene/ParallaxScrollNode.h"

#include "engine/core/Log.h"
#include "engine/scene/Director.h"

namespace engine {

ParallaxScrollNode* ParallaxScrollNode::create() {
    auto* node = new ParallaxScrollNode();
    node->autorelease();
    return node;
}

ParallaxScrollNode::ParallaxScrollNode() = default;
ParallaxScrollNode::~ParallaxScrollNode() = default;

float ParallaxScrollNode::widthOf(const Node* node) {
    return node->getContentSize().width * std::abs(node->getScaleX());
}

float ParallaxScrollNode::getVisibleWidth() const {
    return visibleWidth_ > 0 ? visibleWidth_ : Director::shared().getWinSize().width;
}

void ParallaxScrollNode::addInfiniteScrollWithObjects(const std::vector<Node*>& objects, int z, const Vec2& ratio,
                                                      const Vec2& start, const Vec2& direction,
                                                      const Vec2& relativeVelocity, const Vec2& padding) {
    Band band;
    band.ratio = ratio;
    band.relativeVelocity = relativeVelocity;
    const float sign = direction.x < 0 ? -1.0f : 1.0f;
    float x = start.x;
    for (Node* object : objects) {
        if (!object) {
            log("ParallaxScrollNode: a band was given a null node; skipped");
            continue;
        }
        const float width = widthOf(object);
        // Laid by their left edge so the band tiles whatever the designer's anchor.
        const float left = sign > 0 ? x : x - width;
        object->setPosition(left + object->getAnchorPoint().x * width, start.y);
        x += sign * (width + padding.x);
        band.length += width + padding.x;
        band.objects.push_back(object);
        if (object->getParent() != this) addChild(object, z);
    }
    if (band.length <= 0) {
        log("ParallaxScrollNode: a band has no width; it will not wrap");
    }
    bands_.push_back(std::move(band));
}

void ParallaxScrollNode::updateWithVelocity(const Vec2& velocity, float dt) {
    // The screen's left edge in this node's space: the node does not move while
    // its bands do, so once for all of them.
    const float visibleLeft = bands_.empty() ? 0 : screenLeft();
    for (Band& band : bands_) {
        const float dx = velocity.x * kVelocityScale * dt * band.ratio.x + band.relativeVelocity.x * dt;
        const float dy = velocity.y * kVelocityScale * dt * band.ratio.y + band.relativeVelocity.y * dt;
        if (dx == 0 && dy == 0) continue;
        for (Node* object : band.objects) object->setPosition(object->getPositionX() + dx, object->getPositionY() + dy);
        wrap(band, dx, visibleLeft);
    }
}

float ParallaxScrollNode::screenLeft() const {
    // Up a chain of nodes that are only moved (the usual one, to the scene) the
    // world transform is the sum of their offsets, added in the order the full
    // transform adds them, and its inverse takes the sum away: the same figure as
    // convertToNodeSpace, without multiplying out and inverting five transforms.
    float offset = 0;
    for (const Node* node = this; node; node = node->getParent()) {
        if (node->getRotation() != 0 || node->getScaleX() != 1 || node->getScaleY() != 1)
            return convertToNodeSpace(Vec2(0, 0)).x;
        offset += node->getPositionX() - node->getAnchorPointInPoints().x;
    }
    return -offset;
}

void ParallaxScrollNode::wrap(Band& band, float dx, float visibleLeft) {
    if (band.length <= 0 || dx == 0) return;
    // The visible span in this node's space: from the screen's left edge to its
    // right edge, wherever the node itself sits.
    const float visibleRight = visibleLeft + getVisibleWidth();
    for (Node* object : band.objects) {
        const float width = widthOf(object);
        float left = object->getPositionX() - object->getAnchorPoint().x * width;
        // Only the trailing side wraps, to the leading end: a node waiting beyond
        // the leading edge is where it belongs. A band shorter than the screen
        // can need more than one jump.
        if (dx < 0) {
            while (left + width < visibleLeft) left += band.length;
        } else {
            while (left > visibleRight) left -= band.length;
        }
        object->setPositionX(left + object->getAnchorPoint().x * width);
    }
}

} // namespace engine
