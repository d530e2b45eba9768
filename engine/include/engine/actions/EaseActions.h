#pragma once
#include "engine/actions/Action.h"

namespace engine {

// Easing curves on [0, 1], usable on their own (timelines use them too).
namespace ease {
float in(float t, float rate);
float out(float t, float rate);
float inOut(float t, float rate);
float backIn(float t);
float backOut(float t);
float backInOut(float t);
float elasticIn(float t, float period = 0.3f);
float elasticOut(float t, float period = 0.3f);
float elasticInOut(float t, float period = 0.45f);
float bounceIn(float t);
float bounceOut(float t);
float bounceInOut(float t);
} // namespace ease

enum class EaseKind {
    In, Out, InOut, BackIn, BackOut, BackInOut, ElasticIn, ElasticOut, ElasticInOut,
    BounceIn, BounceOut, BounceInOut
};

float applyEase(EaseKind kind, float t, float parameter);

// Runs an interval action through an easing curve.
class ActionEase : public ActionInterval {
public:
    // `parameter` is the rate for In/Out/InOut and the period for the elastic kinds.
    static ActionEase* create(EaseKind kind, ActionInterval* action, float parameter = 2.0f);
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    ActionEase(EaseKind kind, ActionInterval* action, float parameter);
    EaseKind kind_;
    ActionInterval* inner_;
    float parameter_;
};

inline ActionEase* EaseIn(ActionInterval* a, float rate) { return ActionEase::create(EaseKind::In, a, rate); }
inline ActionEase* EaseOut(ActionInterval* a, float rate) { return ActionEase::create(EaseKind::Out, a, rate); }
inline ActionEase* EaseInOut(ActionInterval* a, float rate) { return ActionEase::create(EaseKind::InOut, a, rate); }

} // namespace engine
