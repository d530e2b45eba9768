#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace engine {

class Action;
class Renderer;
class Touch;

// A point in the scene tree. Children are kept ordered by depth (z order), then by
// the order they were added, and drawn in that order: negative depths under the
// parent, the rest above. Positions are in the parent's space; rotation is in
// degrees, clockwise.
class Node : public Ref {
public:
    static Node* create();
    ~Node() override;

    // Transform properties.
    // The setters of the transform are inline: bodies and scrolling bands set them every frame.
    void setPosition(const Vec2& position) { position_ = position; }
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    // Anchor as a fraction of the content size; the point that sits at the position.
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }
    void setScale(float scale) { scaleX_ = scaleY_ = scale; }
    void setScaleX(float scale) { scaleX_ = scale; }
    void setScaleY(float scale) { scaleY_ = scale; }
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setRotation(float degrees) { rotation_ = degrees; }
    float getRotation() const { return rotation_; }

    // Appearance. Opacity multiplies down the tree; colour belongs to the node alone.
    virtual void setOpacity(std::uint8_t opacity) {
        if (opacity == opacity_) return;
        opacity_ = opacity;
        ++treeOpacityChanges_;
    }
    std::uint8_t getOpacity() const { return opacity_; }
    // Inline: every sprite, label and particle system asks it each frame, and
    // the answer is kept until some opacity or parent changes.
    std::uint8_t getDisplayedOpacity() const {
        if (displayedFor_ == treeOpacityChanges_) return displayedOpacity_;
        return workOutDisplayedOpacity();
    }
    virtual void setColor(const Color3B& color) { color_ = color; }
    const Color3B& getColor() const { return color_; }
    void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }
    // Visible itself and through every ancestor.
    bool isVisibleInTree() const;

    // Identity.
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }
    // An object the node keeps retained for as long as it lives (or until replaced).
    void setUserObject(Ref* object) { setRetained(userObject_, object); }
    Ref* getUserObject() const { return userObject_; }

    // Tree.
    void addChild(Node* child);
    void addChild(Node* child, int zOrder);
    void addChild(Node* child, int zOrder, int tag);
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    void reorderChild(Node* child, int zOrder);
    void setLocalZOrder(int zOrder);
    int getLocalZOrder() const { return zOrder_; }
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Depth-first search of the whole subtree by name.
    Node* findDescendantByName(const std::string& name) const;
    // Inline: every node visited in every frame asks it, and the order is nearly always settled.
    const std::vector<Node*>& getChildren() const {
        if (childrenDirty_) sortChildren();
        return children_;
    }
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }

    // Geometry.
    AffineTransform nodeToParentTransform() const;
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    // The content rectangle in the parent's space.
    Rect getBoundingBox() const;

    // Stage notifications; overriders call the base.
    virtual void onEnter();
    virtual void onExit();
    bool isRunning() const { return running_; }
    // Stops every action and scheduled callback of this node and its subtree.
    virtual void cleanup();

    // Per-frame work.
    virtual void update(float dt);
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    // Runs `callback` every `interval` seconds (0: every frame), `repeat` more times
    // after the first (kRepeatForever: endlessly), starting after `delay`.
    static constexpr unsigned kRepeatForever = 0xFFFFFFFEu;
    void schedule(std::function<void(float)> callback, const std::string& key,
                  float interval = 0, unsigned repeat = kRepeatForever, float delay = 0);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // Pauses or resumes this node's scheduled work and actions (not its children's).
    void pause();
    void resume();

    // Actions.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // Drawing: visit walks the tree in order; draw puts this node's own geometry.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld);
    virtual void draw(Renderer& renderer, const AffineTransform& nodeToWorld);

protected:
    Node();
    void sortChildren() const;
    std::uint8_t workOutDisplayedOpacity() const;

    Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    std::uint8_t opacity_ = 255;
    Color3B color_;
    bool visible_ = true;
    int tag_ = -1;
    std::string name_;
    void* userData_ = nullptr;
    Ref* userObject_ = nullptr;
    int zOrder_ = 0;
    unsigned arrival_ = 0;
    Node* parent_ = nullptr;
    // Counts every change of any node's opacity or parent (the main thread's
    // tree only); a node's kept displayed opacity holds while its stamp equals it.
    inline static std::uint64_t treeOpacityChanges_ = 1;
    mutable std::uint64_t displayedFor_ = 0;
    mutable std::uint8_t displayedOpacity_ = 255;
    mutable std::vector<Node*> children_;
    mutable bool childrenDirty_ = false;
    bool running_ = false;
    bool updateScheduled_ = false;
    int updatePriority_ = 0;
};

} // namespace engine
