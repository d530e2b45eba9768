/*
 * Draws a sprite partly, as a bar that grows with a percentage, and provides two actions that
 * animate that percentage. The timer holds the sprite retained and is drawn in its place, using
 * its quad, texture, blend mode and colour but the timer's own transform and opacity. The
 * percentage, midpoint and change rate are turned into a fraction rectangle, by which both the
 * positions and the texture coordinates are cut.
 */
#include "engine/ui/ProgressTimer.h"

#include <algorithm>

#include "engine/render/Renderer.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Texture2D.h"

namespace engine {

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* timer = new ProgressTimer();
    timer->setSprite(sprite);
    timer->autorelease();
    return timer;
}

ProgressTimer::~ProgressTimer() { setRetained(sprite_, static_cast<Sprite*>(nullptr)); }

void ProgressTimer::setSprite(Sprite* sprite) {
    setRetained(sprite_, sprite);
    // Takes over the sprite's size, or an empty size when the sprite is cleared.
    setContentSize(sprite ? sprite->getContentSize() : Size());
}

void ProgressTimer::setPercentage(float percentage) { percentage_ = std::clamp(percentage, 0.0f, 100.0f); }

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    // Fractions of the sprite's size, 0 being the left or bottom edge and 1 the right or top.
    midpoint_ = Vec2(std::clamp(midpoint.x, 0.0f, 1.0f), std::clamp(midpoint.y, 0.0f, 1.0f));
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
    barChangeRate_ = Vec2(std::clamp(rate.x, 0.0f, 1.0f), std::clamp(rate.y, 0.0f, 1.0f));
}

void ProgressTimer::setColor(const Color3B& color) {
    Node::setColor(color);
    // Passed on because draw() reads the colour from the sprite.
    if (sprite_) sprite_->setColor(color);
}

void ProgressTimer::setOpacity(std::uint8_t opacity) {
    Node::setOpacity(opacity);
    if (sprite_) sprite_->setOpacity(opacity);
}

Rect ProgressTimer::shownFraction() const {
    const float alpha = percentage_ / 100.0f;
    // On an axis the bar moves along, the shown extent is alpha; on the others, all of it.
    auto axis = [alpha](float mid, float rate) {
        // A rate of 1 gives alpha itself, a rate of 0 the full extent. At 30 percent a rate of 0.5
        // gives 0.5 + 0.15 = 0.65.
        float extent = 1 - rate + alpha * rate;
        float lo = mid - extent / 2, hi = mid + extent / 2;
        // An interval that sticks out is moved back inside without losing length. With midpoint 0
        // and extent 0.3, -0.15 to 0.15 becomes 0 to 0.3. As the extent is at most 1, the moved
        // interval fits, and the final clamps catch rounding.
        if (lo < 0) {
            hi -= lo;
            lo = 0;
        }
        if (hi > 1) {
            lo -= hi - 1;
            hi = 1;
        }
        return std::pair<float, float>(std::max(lo, 0.0f), std::min(hi, 1.0f));
    };
    // A midpoint at an edge means growing from that edge.
    auto [x0, x1] = axis(midpoint_.x, barChangeRate_.x);
    auto [y0, y1] = axis(midpoint_.y, barChangeRate_.y);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    // The test for zero percent is needed on its own: with both rates at 0 the fraction would
    // still be the full sprite.
    if (!sprite_ || !sprite_->getTexture() || percentage_ <= 0) return;
    Rect f = shownFraction();
    if (f.size.width <= 0 || f.size.height <= 0) return;
    const Vertex* full = sprite_->nodeQuad();
    // Corners of the shown part, interpolated across the sprite's quad (which
    // also handles rotated and flipped frames).
    auto at = [&full](float fx, float fy) {
        auto lerp = [](const Vertex& a, const Vertex& b, float t) {
            Vertex v = a;
            v.x = a.x + (b.x - a.x) * t;
            v.y = a.y + (b.y - a.y) * t;
            v.u = a.u + (b.u - a.u) * t;
            v.v = a.v + (b.v - a.v) * t;
            return v;
        };
        // The quad is ordered bottom left, bottom right, top left, top right. The cut goes along
        // both horizontal edges first, then between them.
        Vertex bottom = lerp(full[0], full[1], fx), top = lerp(full[2], full[3], fx);
        return lerp(bottom, top, fy);
    };
    Vertex quad[4] = {at(f.getMinX(), f.getMinY()), at(f.getMaxX(), f.getMinY()), at(f.getMinX(), f.getMaxY()),
                      at(f.getMaxX(), f.getMaxY())};
    // The sprite's own transform is not used: the timer stands in for it.
    const std::uint8_t alpha = getDisplayedOpacity();
    const Color3B& c = sprite_->getColor();
    // Colour is premultiplied by the timer's opacity: 200 at alpha 128 becomes 100.
    const Color4B colour{static_cast<std::uint8_t>(c.r * alpha / 255), static_cast<std::uint8_t>(c.g * alpha / 255),
                         static_cast<std::uint8_t>(c.b * alpha / 255), alpha};
    for (auto& v : quad) {
        Vec2 p = nodeToWorld.apply(Vec2(v.x, v.y));
        v.x = p.x;
        v.y = p.y;
        v.color = colour;
    }
    renderer.addQuad(sprite_->getTexture()->getName(renderer.backend()), sprite_->getBlendFunc(), quad);
}

ProgressTo* ProgressTo::create(float duration, float percentage) {
    auto* action = new ProgressTo(duration, percentage);
    action->autorelease();
    return action;
}

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The start value is read when the action begins, not when it is created, so it continues from
    // whatever the bar shows then. On a target that is not a ProgressTimer the action does
    // nothing.
    if (auto* timer = dynamic_cast<ProgressTimer*>(target)) from_ = timer->getPercentage();
}

void ProgressTo::update(float t) {
    // From 20 to 80, t = 0.5 sets 50. Should t leave the range 0 to 1, setPercentage() still
    // limits the result to 0 to 100.
    if (auto* timer = dynamic_cast<ProgressTimer*>(target_)) timer->setPercentage(from_ + (to_ - from_) * t);
}

ProgressFromTo* ProgressFromTo::create(float duration, float from, float to) {
    auto* action = new ProgressFromTo(duration, from, to);
    action->autorelease();
    return action;
}

void ProgressFromTo::update(float t) {
    // Unlike ProgressTo, from_ is given at creation, so the bar jumps to it whatever it showed
    // before.
    if (auto* timer = dynamic_cast<ProgressTimer*>(target_)) timer->setPercentage(from_ + (to_ - from_) * t);
}

} // namespace engine
