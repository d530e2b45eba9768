/*
 * Changes one property of a node over time: position, scale, rotation, opacity or colour. The
 * starting value is read from the node in startWithTarget, not in create, so an action made early
 * still begins from where the node is when its turn comes. update works out the value from that
 * start and the progress instead of adding to the last value, so frame errors do not pile up.
 */
#include "engine/actions/IntervalActions.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace engine {

namespace {
// t is not clamped, so an ease that overshoots carries through: from 10 to 20 at 1.1 gives 21.
float lerp(float a, float b, float t) { return a + (b - a) * t; }
} // namespace


MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* a = new MoveTo(duration, position);
    a->autorelease();
    return a;
}
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}
void MoveTo::update(float t) {
    if (target_) target_->setPosition(Vec2(lerp(start_.x, end_.x, t), lerp(start_.y, end_.y, t)));
}

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* a = new MoveBy(duration, delta);
    a->autorelease();
    return a;
}
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}
// The position is set from start_ on each update, so a change made to it by other code while this
// runs is overwritten.
void MoveBy::update(float t) {
    if (target_) target_->setPosition(start_ + delta_ * t);
}

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }
ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    auto* a = new ScaleTo(duration, sx, sy);
    a->autorelease();
    return a;
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}
void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(lerp(startX_, endX_, t));
    target_->setScaleY(lerp(startY_, endY_, t));
}

ScaleBy* ScaleBy::create(float duration, float scale) {
    auto* a = new ScaleBy(duration, scale);
    a->autorelease();
    return a;
}
// The base call must come first, as it reads the start scale the end is worked out from. The end
// is computed anew on each start, so repeats build up: factor 1.5 takes 1 to 1.5, then to 2.25.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    endX_ = startX_ * factor_;
    endY_ = startY_ * factor_;
}

RotateTo* RotateTo::create(float duration, float degrees) {
    auto* a = new RotateTo(duration, degrees);
    a->autorelease();
    return a;
}
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
    // Turn the short way round.
    delta_ = std::fmod(end_ - start_, 360.0f);
    if (delta_ > 180) delta_ -= 360;
    if (delta_ < -180) delta_ += 360;
}
void RotateTo::update(float t) {
    if (target_) target_->setRotation(start_ + delta_ * t);
}

RotateBy* RotateBy::create(float duration, float degrees) {
    auto* a = new RotateBy(duration, degrees);
    a->autorelease();
    return a;
}
// delta_ is used as given, with no shortening, so 720 makes two full turns.
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}
void RotateBy::update(float t) {
    if (target_) target_->setRotation(start_ + delta_ * t);
}

FadeTo* FadeTo::create(float duration, std::uint8_t opacity) {
    auto* a = new FadeTo(duration, opacity);
    a->autorelease();
    return a;
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getOpacity();
}
void FadeTo::update(float t) {
    if (target_)
        target_->setOpacity(static_cast<std::uint8_t>(std::lround(lerp(start_, end_, t))));
}

FadeBy* FadeBy::create(float duration, int delta) {
    auto* a = new FadeBy(duration, delta);
    a->autorelease();
    return a;
}
// The end depends on the opacity at the start, so it is set after the base call has read it. It is
// clamped before the narrowing cast: 200 plus 100 gives 255, where the cast alone would wrap to
// 44.
void FadeBy::startWithTarget(Node* target) {
    FadeTo::startWithTarget(target);
    end_ = static_cast<std::uint8_t>(std::clamp(start_ + delta_, 0, 255));
}

FadeIn* FadeIn::create(float duration) {
    auto* a = new FadeIn(duration, 255);
    a->autorelease();
    return a;
}

FadeOut* FadeOut::create(float duration) {
    auto* a = new FadeOut(duration, 0);
    a->autorelease();
    return a;
}

TintTo* TintTo::create(float duration, const Color3B& color) {
    auto* a = new TintTo(duration, color);
    a->autorelease();
    return a;
}
void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getColor();
}
void TintTo::update(float t) {
    if (!target_) return;
    // Each channel is mixed and rounded on its own, so all three reach the end colour exactly at t
    // = 1.
    auto mix = [t](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>(std::lround(lerp(a, b, t)));
    };
    target_->setColor({mix(start_.r, end_.r), mix(start_.g, end_.g), mix(start_.b, end_.b)});
}

// In a Sequence its length pushes back what follows: after a delay of 2 seconds, the next action
// starts at 2.
DelayTime* DelayTime::create(float duration) {
    auto* a = new DelayTime(duration);
    a->autorelease();
    return a;
}

} // namespace engine
