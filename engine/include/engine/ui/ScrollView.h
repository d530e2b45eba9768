#pragma once
#include <vector>

#include "engine/input/TouchDelegate.h"
#include "engine/scene/Layer.h"

namespace engine {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView*) {}
};

// A window (its content size) onto a larger container that the finger drags.
// The content offset is the container's position; it ranges from
// getMinContainerOffset() (container's top-right at the view's top-right) to
// getMaxContainerOffset() (0, 0). With bounce on, a drag may pull past the range
// and the container settles back when released; a released drag coasts
// (deceleration) unless a subclass overrides onTouchEnded to settle otherwise.
// Drawing is clipped to the view's rectangle unless switched off.
class ScrollView : public Layer, public TargetedTouchDelegate {
public:
    enum class Direction { Horizontal, Vertical, Both };
    static constexpr float kAnimationDuration = 0.15f;
    // A touch must move this far (points) before it counts as a drag.
    static constexpr float kMoveThreshold = 7.0f;

    static ScrollView* create();
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    ~ScrollView() override;

    void setViewSize(const Size& size) { setContentSize(size); }
    Size getViewSize() const { return getContentSize(); }
    // The scrolled node, a child of the view; the old one is removed.
    void setContainer(Node* container);
    Node* getContainer() const { return container_; }
    void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }
    void setBounceable(bool bounce) { bounceable_ = bounce; }
    bool isBounceable() const { return bounceable_; }
    void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }
    void setClippingToBounds(bool clipping) { clipsToBounds_ = clipping; }
    bool isClippingToBounds() const { return clipsToBounds_; }

    void setContentOffset(const Vec2& offset, bool animated = false);
    // Over `duration` seconds.
    void setContentOffsetInDuration(const Vec2& offset, float duration);
    Vec2 getContentOffset() const;
    Vec2 getMinContainerOffset() const;
    Vec2 getMaxContainerOffset() const { return Vec2(0, 0); }
    // Moves the container back inside the allowed range.
    void relocateContainer(bool animated);
    // Scrolls (animated) just far enough that `descendant`, a node inside the
    // container, lies within the view; a paging view turns to its page instead.
    virtual void reveal(Node* descendant);
    // Moves the content by `points` along the view's direction (positive: on
    // towards the end, down a vertical text), within its bounds.
    void scrollBy(float points);
    // A mouse wheel over `point` (world space): the scroll view there that a
    // touch would reach first takes it. False when none is under the point.
    static bool wheelAt(Node* root, const Vec2& point, float points);

    // Touch dispatch: priority 0, not swallowing, unless changed.
    void setTouchPriority(int priority);
    int getTouchPriority() const { return touchPriority_; }
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setSwallowsTouches(bool swallows) { swallowsTouches_ = swallows; }

    bool isDragging() const { return dragging_; }
    bool isTouchMoved() const { return touchMoved_; }
    bool isDecelerating() const;
    const std::vector<Touch*>& getTrackedTouches() const { return touches_; }

    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;

protected:
    ScrollView();
    TargetedTouchDelegate* delegateKey() { return this; }
    bool isTracking(const Touch* touch) const;
    void untrackTouch(const Touch* touch);
    Vec2 clampOffset(const Vec2& offset) const;
    void startDeceleration();
    void stopDeceleration();
    void decelerate(float dt);

    Node* container_ = nullptr;
    Direction direction_ = Direction::Both;
    bool bounceable_ = true;
    bool clipsToBounds_ = true;
    ScrollViewDelegate* delegate_ = nullptr;
    std::vector<Touch*> touches_;
    bool dragging_ = false;
    bool touchMoved_ = false;
    Vec2 touchPoint_;
    Vec2 scrollDistance_;
    int touchPriority_ = 0;
    bool touchEnabled_ = true;
    bool swallowsTouches_ = false;
};

} // namespace engine
