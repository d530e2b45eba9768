/*
 * Pans a container node behind a fixed window, with the container's position serving as the scroll
 * offset. A drag moves the container directly, lifting the finger schedules decelerate() to carry
 * on with the last step, and relocateContainer() then brings the container back within its limits.
 * Programmed offsets run as an action on the container under one tag, so a new touch or offset can
 * stop the one in flight. Touches arrive while the view is registered with the dispatcher, which
 * onEnter() and onExit() keep in step with the scene. Wheel input skips the dispatcher: wheelAt()
 * searches a node tree for the view to scroll.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/input/Touch.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {
TouchDispatcher& dispatcher() { return Director::shared().getTouchDispatcher(); }
constexpr int kOffsetActionTag = 0x5C011;
constexpr const char* kDecelerationKey = "ScrollView.decelerate";
// Fraction of the speed kept each frame while coasting, and where it stops.
constexpr float kDecelerationRate = 0.95f;
constexpr float kStopSpeed = 1.0f;
} // namespace

ScrollView* ScrollView::create() { return create(Size(200, 200)); }

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    auto* view = new ScrollView();
    view->setViewSize(viewSize);
    view->setContainer(container ? container : Layer::create());
    view->autorelease();
    return view;
}

ScrollView::ScrollView() = default;

ScrollView::~ScrollView() { dispatcher().removeDelegate(delegateKey()); }

void ScrollView::setContainer(Node* container) {
    // Passing the current container again changes nothing, so its offset is not reset to zero.
    // Null is ignored too, which means a container can be replaced here but not taken away.
    if (!container || container == container_) return;
    if (container_) removeChild(container_, true);
    container_ = container;
    container_->setAnchorPoint(Vec2(0, 0));
    container_->setPosition(0, 0);
    addChild(container_);
}

Vec2 ScrollView::getContentOffset() const { return container_ ? container_->getPosition() : Vec2(); }

// The lowest offset puts the container's far edge on the window's far edge. A 200 point window
// over a 500 point container at scale 1 gives -300; at scale 2 it gives -800. A 100 point
// container gives +100, which is why callers take the smaller of this and the maximum as their
// lower bound.
Vec2 ScrollView::getMinContainerOffset() const {
    if (!container_) return Vec2();
    const Size& c = container_->getContentSize();
    return Vec2(contentSize_.width - c.width * container_->getScaleX(),
                contentSize_.height - c.height * container_->getScaleY());
}

// std::clamp needs its lower bound not to exceed its upper one, and the inner std::min keeps that
// true when the container is smaller than the window.
Vec2 ScrollView::clampOffset(const Vec2& offset) const {
    Vec2 min = getMinContainerOffset(), max = getMaxContainerOffset();
    // A container smaller than the view rests at its maximum.
    return Vec2(std::clamp(offset.x, std::min(min.x, max.x), max.x),
                std::clamp(offset.y, std::min(min.y, max.y), max.y));
}

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!isVisible()) return;
    if (!clipsToBounds_) {
        Layer::visit(renderer, parentToWorld);
        return;
    }
    // The window in world points: the bounds of the view's four corners.
    AffineTransform toWorld = parentToWorld.concat(nodeToParentTransform());
    const Size& size = getViewSize();
    renderer.pushClip(toWorld.apply(Rect(0, 0, size.width, size.height)));
    // Layer::visit gets the parent's transform, as in the branch without clipping; toWorld serves
    // the clip rectangle alone. Each pushClip needs its popClip, or the clip would stay in force
    // for whatever is drawn next.
    Layer::visit(renderer, parentToWorld);
    renderer.popClip();
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kAnimationDuration);
        return;
    }
    if (!container_) return;
    // A running offset animation would overwrite the new position on its next step, so it goes
    // first.
    container_->stopActionByTag(kOffsetActionTag);
    container_->setPosition(bounceable_ ? offset : clampOffset(offset));
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float duration) {
    if (!container_) return;
    container_->stopActionByTag(kOffsetActionTag);
    Vec2 target = bounceable_ ? offset : clampOffset(offset);
    // The delegate hears of an animated move once, when it finishes, and not on each frame. The
    // callback is part of the tagged sequence, so stopping the move drops the notice as well.
    auto* move = Sequence::create({MoveTo::create(duration, target), CallFunc::create([this] {
                                       if (delegate_) delegate_->scrollViewDidScroll(this);
                                   })});
    move->setTag(kOffsetActionTag);
    container_->runAction(move);
}

void ScrollView::relocateContainer(bool animated) {
    Vec2 now = getContentOffset();
    Vec2 clamped = clampOffset(now);
    // An axis the view does not scroll keeps its present value, even when that lies outside the
    // limits.
    if (direction_ == Direction::Horizontal) clamped.y = now.y;
    if (direction_ == Direction::Vertical) clamped.x = now.x;
    if (clamped == now) return;
    setContentOffset(clamped, animated);
}

void ScrollView::setTouchPriority(int priority) {
    touchPriority_ = priority;
    // An unregistered view just stores the priority; the next addTargetedDelegate call passes it
    // on.
    if (dispatcher().hasDelegate(delegateKey())) dispatcher().setPriority(priority, delegateKey());
}

void ScrollView::setTouchEnabled(bool enabled) {
    touchEnabled_ = enabled;
    if (!enabled) {
        dispatcher().removeDelegate(delegateKey());
        // Once unregistered, the view gets no end or cancel for touches still down, so they are
        // forgotten here. Otherwise they would count against the two touch limit later.
        touches_.clear();
        dragging_ = touchMoved_ = false;
    } else if (isRunning()) {
        dispatcher().addTargetedDelegate(delegateKey(), touchPriority_, swallowsTouches_);
    }
}

void ScrollView::onEnter() {
    Layer::onEnter();
    if (touchEnabled_) dispatcher().addTargetedDelegate(delegateKey(), touchPriority_, swallowsTouches_);
}

void ScrollView::onExit() {
    dispatcher().removeDelegate(delegateKey());
    touches_.clear();
    dragging_ = touchMoved_ = false;
    stopDeceleration();
    Layer::onExit();
}

bool ScrollView::isTracking(const Touch* touch) const {
    return std::find(touches_.begin(), touches_.end(), touch) != touches_.end();
}

void ScrollView::untrackTouch(const Touch* touch) { std::erase(touches_, touch); }

bool ScrollView::isDecelerating() const { return isScheduled(kDecelerationKey); }

bool ScrollView::onTouchBegan(Touch* touch) {
    if (!isVisibleInTree() || !container_) return false;
    Vec2 local = convertTouchToNodeSpace(touch);
    if (!Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(local)) return false;
    // At most two touches are tracked, and no second one joins after a drag has begun to move.
    if (touches_.size() >= 2 || touchMoved_) return false;
    touches_.push_back(touch);
    if (touches_.size() == 1) {
        stopDeceleration();
        container_->stopActionByTag(kOffsetActionTag);
        touchPoint_ = local;
        touchMoved_ = false;
        dragging_ = true;
        scrollDistance_ = Vec2();
    } else {
        // A second finger ends the drag for both. Lifting one does not resume it: dragging_ is set
        // again only by a touch that arrives when none is tracked.
        dragging_ = false;
    }
    return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
    if (!isVisibleInTree() || !isTracking(touch) || touches_.size() != 1 || !dragging_) return;
    Vec2 point = convertTouchToNodeSpace(touch);
    Vec2 move = point - touchPoint_;
    // touchPoint_ stays put below the threshold, so the first accepted move covers the whole
    // distance since the touch began. Later moves count however small they are.
    if (!touchMoved_ && move.length() < kMoveThreshold) return;
    touchMoved_ = true;
    touchPoint_ = point;
    if (direction_ == Direction::Vertical) move.x = 0;
    if (direction_ == Direction::Horizontal) move.y = 0;
    // The last step, in points, becomes the starting speed if the finger lifts now.
    scrollDistance_ = move;
    Vec2 next = container_->getPosition() + move;
    container_->setPosition(bounceable_ ? next : clampOffset(next));
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

void ScrollView::onTouchEnded(Touch* touch) {
    if (!isVisibleInTree()) return;
    if (isTracking(touch)) {
        // The count is tested before untrackTouch() removes this touch. dragging_ is cleared
        // further down, and must be, because decelerate() stops at once if it finds it set.
        if (touches_.size() == 1 && touchMoved_) startDeceleration();
        untrackTouch(touch);
    }
    if (touches_.empty()) {
        dragging_ = false;
        touchMoved_ = false;
    }
}

// A cancelled touch does not coast; the container goes straight back within its limits.
void ScrollView::onTouchCancelled(Touch* touch) {
    untrackTouch(touch);
    if (touches_.empty()) {
        dragging_ = false;
        touchMoved_ = false;
        relocateContainer(true);
    }
}

void ScrollView::startDeceleration() {
    schedule([this](float dt) { decelerate(dt); }, kDecelerationKey);
}

void ScrollView::stopDeceleration() {
    if (isScheduled(kDecelerationKey)) unschedule(kDecelerationKey);
}

// Moves by a fixed share per call and ignores the elapsed time, so the speed is in points per
// frame. A last step of 20 points shrinks to 19, then 18.05, and falls to 1 or less after 59
// frames, about 381 points in all.
void ScrollView::decelerate(float) {
    if (dragging_ || !container_) {
        stopDeceleration();
        return;
    }
    Vec2 next = container_->getPosition() + scrollDistance_;
    container_->setPosition(bounceable_ ? next : clampOffset(next));
    scrollDistance_ = scrollDistance_ * kDecelerationRate;
    if (delegate_) delegate_->scrollViewDidScroll(this);
    Vec2 min = getMinContainerOffset(), max = getMaxContainerOffset();
    Vec2 p = container_->getPosition();
    // Half a point of slack keeps rounding from counting as leaving the limits.
    bool outside = p.x > max.x + 0.5f || p.y > max.y + 0.5f || p.x < std::min(min.x, max.x) - 0.5f ||
                   p.y < std::min(min.y, max.y) - 0.5f;
    if (scrollDistance_.length() <= kStopSpeed || outside) {
        // Coasting must end before the way back starts, or both would move the container.
        stopDeceleration();
        relocateContainer(true);
    }
}

void ScrollView::reveal(Node* descendant) {
    if (!descendant || !container_) return;
    const Size& size = descendant->getContentSize();
    Vec2 low = convertToNodeSpace(descendant->convertToWorldSpace(Vec2(0, 0)));
    Vec2 high = convertToNodeSpace(descendant->convertToWorldSpace(Vec2(size.width, size.height)));
    // A negative scale or a rotation can swap the corners, and shift() relies on lo not exceeding
    // hi.
    if (low.x > high.x) std::swap(low.x, high.x);
    if (low.y > high.y) std::swap(low.y, high.y);
    const Size view = getViewSize();
    // Returns the smallest move that shows the span. With an extent of 200, a span of 150 to 260
    // gives max(-60, -150) = -60. A span of 50 to 300 cannot fit, so max(-100, -50) = -50 puts its
    // low edge at 0 and lets the far end stick out.
    auto shift = [](float lo, float hi, float extent) {
        if (lo < 0) return -lo;
        if (hi > extent) return std::max(extent - hi, -lo);
        return 0.0f;
    };
    Vec2 offset = getContentOffset();
    if (direction_ != Direction::Vertical) offset.x += shift(low.x, high.x, view.width);
    if (direction_ != Direction::Horizontal) offset.y += shift(low.y, high.y, view.height);
    if (offset.x == getContentOffset().x && offset.y == getContentOffset().y) return;
    setContentOffset(clampOffset(offset), true);
}

void ScrollView::scrollBy(float points) {
    if (!container_) return;
    stopDeceleration();
    container_->stopActionByTag(kOffsetActionTag);
    Vec2 offset = getContentOffset();
    // The end of a vertical view's content is its bottom: the container moves up.
    if (direction_ == Direction::Horizontal) offset.x -= points;
    else offset.y += points;
    // Clamped even for a bounceable view, so this kind of scrolling stops dead at the ends.
    setContentOffset(clampOffset(offset));
}

namespace {
// Lists a parent before its children. A hidden node cuts off its whole subtree, whatever the
// children's own flags say.
void collectScrollViews(Node* node, std::vector<ScrollView*>& views) {
    if (!node->isVisible()) return;
    if (auto* view = dynamic_cast<ScrollView*>(node); view && view->isTouchEnabled() && view->isRunning())
        views.push_back(view);
    for (Node* child : node->getChildren()) collectScrollViews(child, views);
}
} // namespace

bool ScrollView::wheelAt(Node* root, const Vec2& point, float points) {
    if (!root) return false;
    std::vector<ScrollView*> views;
    collectScrollViews(root, views);
    // Drawn later is on top; of those, the one a touch tries first (the lowest priority).
    std::reverse(views.begin(), views.end());
    // The sort has to be stable to keep the reversed order among equals. Views collected as A(0),
    // B(-1), C(0) reverse to C, B, A and end as B, C, A.
    std::stable_sort(views.begin(), views.end(), [](const ScrollView* a, const ScrollView* b) {
        return a->getTouchPriority() < b->getTouchPriority();
    });
    for (ScrollView* view : views) {
        const Size& size = view->getContentSize();
        const Vec2 local = view->convertToNodeSpace(point);
        // The first view under the point takes the wheel, even when it is already at its end and
        // does not move.
        if (Rect(0, 0, size.width, size.height).containsPoint(local)) {
            view->scrollBy(points);
            return true;
        }
    }
    return false;
}

} // namespace engine
