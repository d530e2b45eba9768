#pragma once
#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

namespace engine {

class Sprite;

// Shows part of a sprite as a bar. The shown part grows from the midpoint (as
// fractions of the sprite) along the axes of the bar change rate: rate (1, 0)
// with midpoint (0, y) is a horizontal bar filling from the left. Percentage
// is clamped to 0..100.
class ProgressTimer : public Node {
public:
    enum class Type { Bar };

    static ProgressTimer* create(Sprite* sprite);
    ~ProgressTimer() override;

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_; }
    void setType(Type type) { type_ = type; }
    Type getType() const { return type_; }
    void setPercentage(float percentage);
    float getPercentage() const { return percentage_; }
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return midpoint_; }
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return barChangeRate_; }
    // Colour and opacity go to the sprite.
    void setColor(const Color3B& color) override;
    void setOpacity(std::uint8_t opacity) override;

    // The shown part as fractions of the sprite (0..1 on each axis).
    Rect shownFraction() const;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    ProgressTimer() { anchorPoint_ = Vec2(0.5f, 0.5f); }
    Sprite* sprite_ = nullptr;
    Type type_ = Type::Bar;
    float percentage_ = 0;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1, 1};
};

// Moves a progress timer's percentage to a value over a duration.
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percentage);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ProgressTo(float duration, float to) : ActionInterval(duration), to_(to) {}
    float from_ = 0, to_;
};

class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float from, float to);
    void update(float t) override;

protected:
    ProgressFromTo(float duration, float from, float to) : ActionInterval(duration), from_(from), to_(to) {}
    float from_, to_;
};

} // namespace engine
