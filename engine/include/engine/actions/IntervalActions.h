/*
 * Interval actions that change a node's position, scale, rotation, opacity or colour, plus a plain
 * delay. The constructors take only the goal or the change; starting values depend on the node, so
 * they belong to startWithTarget, which has to run before update(t) can blend from start to end.
 * The By variants of scale and fade reuse the To classes and differ in how the end is found.
 */
#pragma once
#include "engine/actions/Action.h"
#include "engine/core/Geometry.h"

namespace engine {

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveTo(float duration, const Vec2& end) : ActionInterval(duration), end_(end) {}
    Vec2 start_, end_;
};

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveBy(float duration, const Vec2& delta) : ActionInterval(duration), delta_(delta) {}
    Vec2 start_, delta_;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleTo(float duration, float sx, float sy) : ActionInterval(duration), endX_(sx), endY_(sy) {}
    float startX_ = 1, startY_ = 1, endX_, endY_;
};

class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    void startWithTarget(Node* target) override;

protected:
    // The factor goes to ScaleTo only as a provisional end, since endX_ and endY_ are absolute
    // scales that depend on the node. factor_ keeps the number itself, so a repeated start does
    // not have to rely on an end already worked out.
    ScaleBy(float duration, float s) : ScaleTo(duration, s, s), factor_(s) {}
    float factor_;
};

class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateTo(float duration, float degrees) : ActionInterval(duration), end_(degrees) {}
    // delta_ is the turn from start_ to end_; it stays 0 after construction because the starting
    // angle is not known until the action has a target.
    float start_ = 0, end_, delta_ = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateBy(float duration, float degrees) : ActionInterval(duration), delta_(degrees) {}
    float start_ = 0, delta_;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, std::uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    FadeTo(float duration, std::uint8_t opacity) : ActionInterval(duration), end_(opacity) {}
    std::uint8_t start_ = 255, end_;
};

class FadeBy : public FadeTo {
public:
    // Changes opacity by `delta` (clamped to 0..255).
    static FadeBy* create(float duration, int delta);
    void startWithTarget(Node* target) override;

protected:
    // The 0 given to FadeTo is a placeholder until the node's opacity is known. delta_ is an int
    // because a change can be negative, which the 8-bit end_ cannot hold: from opacity 60, a delta
    // of -100 gives -40, clamped to 0.
    FadeBy(float duration, int delta) : FadeTo(duration, 0), delta_(delta) {}
    int delta_;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);

protected:
    using FadeTo::FadeTo;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);

protected:
    using FadeTo::FadeTo;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, const Color3B& color);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    TintTo(float duration, const Color3B& color) : ActionInterval(duration), end_(color) {}
    Color3B start_, end_;
};

// Has no update of its own, so its duration is all it adds: in a Sequence it holds back the action
// after it.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);

protected:
    using ActionInterval::ActionInterval;
};

} // namespace engine
