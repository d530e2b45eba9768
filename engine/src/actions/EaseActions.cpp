/*
 * Bends the progress of an interval action along a curve. ActionEase lasts as long as the action
 * it wraps, starts and stops it along with itself, and passes it the eased progress through
 * update; the wrapped action's own step is not called. The curves in ease are plain functions of
 * progress, and applyEase picks one by kind.
 */
#include "engine/actions/EaseActions.h"

#include <cmath>
#include <numbers>

namespace engine {

namespace ease {

constexpr float kBack = 1.70158f;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// With rate 2, t = 0.5 gives 0.25: a slow start for rates above 1.
float in(float t, float rate) { return std::pow(t, rate); }

// The inverse of in for the same rate: with rate 2, t = 0.25 gives 0.5.
float out(float t, float rate) { return std::pow(t, 1.0f / rate); }

// Each half is scaled to its own 0 to 1 range and they meet at 0.5. With rate 2, t = 0.25 gives
// 0.125 and t = 0.75 gives 0.875.
float inOut(float t, float rate) {
    t *= 2;
    if (t < 1) return 0.5f * std::pow(t, rate);
    return 1.0f - 0.5f * std::pow(2.0f - t, rate);
}

// Goes below 0 before it rises: t = 0.5 gives about -0.088.
float backIn(float t) { return t * t * ((kBack + 1) * t - kBack); }

// backIn turned about the middle, so it passes 1 and comes back: t = 0.5 gives about 1.088.
float backOut(float t) {
    t -= 1;
    return t * t * ((kBack + 1) * t + kBack) + 1;
}

float backInOut(float t) {
    const float s = kBack * 1.525f;
    t *= 2;
    if (t < 1) return (t * t * ((s + 1) * t - s)) / 2;
    t -= 2;
    return (t * t * ((s + 1) * t + s)) / 2 + 1;
}

float elasticIn(float t, float period) {
    // The power of two never reaches 0, so the formula would miss the resting end by about 0.001;
    // the ends are returned as they are.
    if (t <= 0 || t >= 1) return t;
    float s = period / 4;
    t -= 1;
    return -std::pow(2.0f, 10 * t) * std::sin((t - s) * kTwoPi / period);
}

float elasticOut(float t, float period) {
    if (t <= 0 || t >= 1) return t;
    // A quarter period of shift puts the sine at -1 when t is 0, so the curve begins at 1 - 1 = 0.
    float s = period / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * kTwoPi / period) + 1;
}

float elasticInOut(float t, float period) {
    if (t <= 0 || t >= 1) return t;
    float s = period / 4;
    t = t * 2 - 1;
    if (t < 0) return -0.5f * std::pow(2.0f, 10 * t) * std::sin((t - s) * kTwoPi / period);
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * kTwoPi / period) * 0.5f + 1;
}

// Four parabolas of one steepness. The first reaches 1 at t = 1 / 2.75, as 7.5625 is 2.75 squared;
// the others dip to 0.75, 0.9375 and 0.984375 and return to 1.
float bounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

float bounceIn(float t) { return 1 - bounceOut(1 - t); }

float bounceInOut(float t) {
    if (t < 0.5f) return bounceIn(t * 2) * 0.5f;
    return bounceOut(t * 2 - 1) * 0.5f + 0.5f;
}

} // namespace ease

// The parameter is the rate for the power curves and the period for the elastic ones; the back and
// bounce curves ignore it. A kind outside the list leaves the progress linear.
float applyEase(EaseKind kind, float t, float parameter) {
    switch (kind) {
    case EaseKind::In: return ease::in(t, parameter);
    case EaseKind::Out: return ease::out(t, parameter);
    case EaseKind::InOut: return ease::inOut(t, parameter);
    case EaseKind::BackIn: return ease::backIn(t);
    case EaseKind::BackOut: return ease::backOut(t);
    case EaseKind::BackInOut: return ease::backInOut(t);
    case EaseKind::ElasticIn: return ease::elasticIn(t, parameter);
    case EaseKind::ElasticOut: return ease::elasticOut(t, parameter);
    case EaseKind::ElasticInOut: return ease::elasticInOut(t, parameter);
    case EaseKind::BounceIn: return ease::bounceIn(t);
    case EaseKind::BounceOut: return ease::bounceOut(t);
    case EaseKind::BounceInOut: return ease::bounceInOut(t);
    }
    return t;
}

ActionEase* ActionEase::create(EaseKind kind, ActionInterval* action, float parameter) {
    auto* a = new ActionEase(kind, action, parameter);
    a->autorelease();
    return a;
}

ActionEase::ActionEase(EaseKind kind, ActionInterval* action, float parameter)
    : ActionInterval(action->getDuration()), kind_(kind), inner_(action), parameter_(parameter) {
    inner_->retain();
}

ActionEase::~ActionEase() { inner_->release(); }

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}

// The eased value can leave the range 0 to 1, so a wrapped MoveTo can run past its end point and
// return.
void ActionEase::update(float t) {
    // The ends stay exact whatever the curve does in between.
    inner_->update(t >= 1.0f ? 1.0f : applyEase(kind_, t, parameter_));
}

} // namespace engine
