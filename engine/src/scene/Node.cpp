/*
 * Keeps the scene tree, with its ownership, drawing order, transforms and running state. A parent
 * retains its children, while a child points back without owning. onEnter and onExit walk down the
 * tree, resuming or pausing callbacks and actions; these live in the director's scheduler and
 * action manager under the node's address, so the destructor has to take them out. visit carries
 * the world transform down and draws the tree in z order.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/core/Log.h"
#include "engine/input/Touch.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {
// Shared by the whole program, so among siblings of equal z the one added or reordered last has
// the highest number and sorts last.
unsigned globalArrival = 0;
Scheduler& scheduler() { return Director::shared().getScheduler(); }
ActionManager& actions() { return Director::shared().getActionManager(); }
} // namespace

Node* Node::create() {
    auto* node = new Node();
    node->autorelease();
    return node;
}

Node::Node() = default;

Node::~Node() {
    // A node dies only once nothing holds it, so it is off the stage; drop what
    // still refers to it and let the children go.
    scheduler().unscheduleAllForTarget(this);
    actions().removeAllActionsFromTarget(this);
    for (Node* child : children_) {
        // A child retained elsewhere outlives this node and must not walk up into freed memory.
        child->parent_ = nullptr;
        child->release();
    }
    ++treeOpacityChanges_;
    setUserObject(nullptr);
}

void Node::setAnchorPoint(const Vec2& anchor) { anchorPoint_ = anchor; }

Vec2 Node::getAnchorPointInPoints() const {
    return {anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
}

void Node::setContentSize(const Size& size) { contentSize_ = size; }


bool Node::isVisibleInTree() const {
    // Agrees with visit, which skips a hidden node together with its subtree.
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

// The null checks let a null child reach the full overload, which logs it and returns.
void Node::addChild(Node* child) { addChild(child, child ? child->zOrder_ : 0, child ? child->tag_ : -1); }

void Node::addChild(Node* child, int zOrder) { addChild(child, zOrder, child ? child->tag_ : -1); }

void Node::addChild(Node* child, int zOrder, int tag) {
    if (!child) {
        log("Node::addChild: null child");
        return;
    }
    if (child->parent_) {
        log("Node::addChild: child already has a parent");
        return;
    }
    child->retain();
    child->zOrder_ = zOrder;
    child->tag_ = tag;
    child->arrival_ = ++globalArrival;
    child->parent_ = this;
    ++treeOpacityChanges_;
    children_.push_back(child);
    childrenDirty_ = true;
    // Done last, when the child is linked and listed, because onEnter may look at its parent or
    // siblings. Under a parent that is not running, the child enters later with the parent's own
    // onEnter.
    if (running_) child->onEnter();
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    if (running_) child->onExit();
    if (cleanup) child->cleanup();
    // Searched for again because onExit or cleanup may have changed the list and left the first
    // iterator stale.
    children_.erase(std::find(children_.begin(), children_.end(), child));
    child->parent_ = nullptr;
    ++treeOpacityChanges_;
    // Comes last, since it may delete the child.
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

// Multiplies in the opacity of each ancestor, rounding down: 128 under a parent of 128 gives 128 *
// 128 / 255 = 64. The result is stored with the current value of treeOpacityChanges_, which moves
// on when nodes are attached or detached.
std::uint8_t Node::workOutDisplayedOpacity() const {
    unsigned value = opacity_;
    // An opaque parent (the usual one) leaves the value as it is.
    for (const Node* p = parent_; p; p = p->parent_)
        if (p->opacity_ != 255) value = value * p->opacity_ / 255;
    displayedOpacity_ = static_cast<std::uint8_t>(value);
    displayedFor_ = treeOpacityChanges_;
    return displayedOpacity_;
}

void Node::removeAllChildren(bool cleanup) {
    while (!children_.empty()) removeChild(children_.back(), cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int zOrder) {
    if (!child || child->parent_ != this) return;
    child->zOrder_ = zOrder;
    // A new arrival number moves the child behind its equals in the order, even when its z stays
    // the same.
    child->arrival_ = ++globalArrival;
    childrenDirty_ = true;
}

void Node::setLocalZOrder(int zOrder) {
    // The parent has to do this so that its list is marked for sorting. Without a parent the value
    // is just kept, and the one-argument addChild uses it later.
    if (parent_) parent_->reorderChild(this, zOrder);
    else zOrder_ = zOrder;
}

// Sorting waits for the dirty flag, so many changes in a row cost one sort. Children with (z,
// arrival) of (0, 5), (0, 7) and (-1, 9) end up as 9, 5, 7.
void Node::sortChildren() const {
    if (!childrenDirty_) return;
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        return a->zOrder_ != b->zOrder_ ? a->zOrder_ < b->zOrder_ : a->arrival_ < b->arrival_;
    });
    childrenDirty_ = false;
}


Node* Node::getChildByTag(int tag) const {
    for (Node* child : getChildren())
        if (child->tag_ == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : getChildren())
        if (child->name_ == name) return child;
    return nullptr;
}

// Searches depth first: a match deep under one child is returned before a later direct child of
// the same name.
Node* Node::findDescendantByName(const std::string& name) const {
    for (Node* child : getChildren()) {
        if (child->name_ == name) return child;
        if (Node* found = child->findDescendantByName(name)) return found;
    }
    return nullptr;
}

AffineTransform Node::nodeToParentTransform() const {
    // Most nodes never turn; they skip the sine and cosine every frame would pay.
    float c = 1, s = 0;
    if (rotation_ != 0) {
        // rotation_ is in degrees, and the minus sign makes positive values turn clockwise with y
        // pointing up.
        const float radians = -rotation_ * std::numbers::pi_v<float> / 180.0f;
        c = std::cos(radians);
        s = std::sin(radians);
    }
    Vec2 anchor = getAnchorPointInPoints();
    AffineTransform t;
    t.a = c * scaleX_;
    t.b = s * scaleX_;
    t.c = -s * scaleY_;
    t.d = c * scaleY_;
    // Chosen so that the anchor lands on position_. At scale 2 with no rotation, anchor x 10 and
    // position x 100, tx is 80, and the anchor maps to 2 * 10 + 80 = 100.
    t.tx = position_.x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = position_.y - (t.b * anchor.x + t.d * anchor.y);
    return t;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // Each ancestor goes on the outside, so a point passes through the node's own transform first
    // and the root's last.
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform().concat(t);
    return t;
}

AffineTransform Node::worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return worldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return nodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return convertToNodeSpace(touch->getLocation());
}

// In the parent's coordinates, from this node's content size alone; children do not widen it.
Rect Node::getBoundingBox() const {
    return nodeToParentTransform().apply(Rect(0, 0, contentSize_.width, contentSize_.height));
}

void Node::onEnter() {
    // Set before the children enter, so anything they schedule on this node starts unpaused.
    running_ = true;
    resume();
    // Copy: a child's onEnter may add or remove siblings.
    std::vector<Node*> children = getChildren();
    // Held so that a child removed by a sibling's onEnter is not freed while the copy still lists
    // it.
    for (Node* child : children) child->retain();
    for (Node* child : children) {
        // Passes over children that were detached meanwhile or that addChild has already entered.
        if (child->parent_ == this && !child->running_) child->onEnter();
        child->release();
    }
}

void Node::onExit() {
    // Callbacks and actions are only paused, so a node that enters again carries on with them;
    // cleanup is what drops them.
    pause();
    running_ = false;
    std::vector<Node*> children = getChildren();
    for (Node* child : children) child->retain();
    for (Node* child : children) {
        if (child->parent_ == this && child->running_) child->onExit();
        child->release();
    }
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    for (Node* child : getChildren()) child->cleanup();
}

void Node::update(float) {}

void Node::scheduleUpdate(int priority) {
    updateScheduled_ = true;
    updatePriority_ = priority;
    // Before the node has entered, the entry starts paused, and the resume in onEnter sets it
    // going.
    scheduler().scheduleUpdate(this, priority, !running_, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() {
    updateScheduled_ = false;
    scheduler().unscheduleUpdate(this);
}

void Node::schedule(std::function<void(float)> callback, const std::string& key, float interval,
                    unsigned repeat, float delay) {
    scheduler().schedule(this, key, std::move(callback), interval, repeat, delay, !running_);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    // An interval and repeat of 0 give a single run once the delay has passed.
    schedule(std::move(callback), key, 0, 0, delay);
}

void Node::unschedule(const std::string& key) { scheduler().unschedule(this, key); }

bool Node::isScheduled(const std::string& key) const { return scheduler().isScheduled(this, key); }

void Node::unscheduleAllCallbacks() {
    updateScheduled_ = false;
    scheduler().unscheduleAllForTarget(this);
}

void Node::pause() {
    scheduler().pauseTarget(this);
    actions().pauseTarget(this);
}

void Node::resume() {
    scheduler().resumeTarget(this);
    actions().resumeTarget(this);
}

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // An action added before the node enters waits, paused, for onEnter.
    actions().addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { actions().removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { actions().removeAction(action); }
void Node::stopActionByTag(int tag) { actions().removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return actions().getActionByTag(tag, this); }
std::size_t Node::getNumberOfRunningActions() const {
    return actions().numberOfRunningActionsInTarget(this);
}

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!visible_) return;
    AffineTransform toWorld;
    if (rotation_ == 0 && scaleX_ == 1 && scaleY_ == 1) {
        // Most nodes only sit somewhere: their own transform is a move, and
        // putting it after the parent's keeps the parent's four factors as they are.
        const float x = position_.x - anchorPoint_.x * contentSize_.width;
        const float y = position_.y - anchorPoint_.y * contentSize_.height;
        toWorld = parentToWorld;
        toWorld.tx = x * parentToWorld.a + y * parentToWorld.c + parentToWorld.tx;
        toWorld.ty = x * parentToWorld.b + y * parentToWorld.d + parentToWorld.ty;
    } else {
        toWorld = parentToWorld.concat(nodeToParentTransform());
    }
    // Walked in place without a copy, so drawing must not add or remove children here.
    const auto& children = getChildren();
    std::size_t i = 0;
    // Children with negative z come first in the sorted list and are drawn behind this node. The
    // second loop picks up at the same index with the rest, which are drawn in front.
    for (; i < children.size() && children[i]->zOrder_ < 0; ++i) children[i]->visit(renderer, toWorld);
    draw(renderer, toWorld);
    for (; i < children.size(); ++i) children[i]->visit(renderer, toWorld);
}

void Node::draw(Renderer&, const AffineTransform&) {}

} // namespace engine
