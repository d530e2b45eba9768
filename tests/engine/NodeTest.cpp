/*
 * Checks the scene tree: child order, reference counts, stage notifications, coordinate
 * conversion, opacity, and when autoreleased nodes and replaced scenes go. Nodes from create() are
 * held by the autorelease pool until a frame ends or the pool is drained, so a test that needs one
 * for longer retains it or gives it a parent. JournalNode writes its notifications into a vector
 * owned by the test, which turns their order into a list that can be compared.
 */
#include <gtest/gtest.h>

#include "EngineTest.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using engine::Node;
using engine::Vec2;

namespace {
// Records stage notifications in a shared journal.
class JournalNode : public Node {
public:
    static JournalNode* create(std::vector<std::string>& journal, std::string name) {
        auto* n = new JournalNode(journal, std::move(name));
        // Hands the creator's reference to the pool, so the caller owns nothing and must not
        // release the result.
        n->autorelease();
        return n;
    }
    void onEnter() override {
        // Written before the base call, which passes the notification on to the children; written
        // after it, a leaf would appear ahead of its root.
        journal_.push_back("enter " + label_);
        Node::onEnter();
    }
    void onExit() override {
        journal_.push_back("exit " + label_);
        Node::onExit();
    }

private:
    JournalNode(std::vector<std::string>& journal, std::string name) : journal_(journal), label_(std::move(name)) {}
    // A reference, so the vector must outlive the node, including the exit recorded when its scene
    // is taken down.
    std::vector<std::string>& journal_;
    std::string label_;
};
} // namespace

class NodeTest : public EngineTest {};

TEST_F(NodeTest, ChildrenAreOrderedByDepthThenInsertion) {
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* d = Node::create();
    parent->addChild(a, 1);
    parent->addChild(b, -1);
    parent->addChild(c, 1);
    parent->addChild(d, 0);
    // Depths are a 1, b -1, c 1, d 0: b and d come first, and a precedes c because it was added
    // earlier.
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{b, d, a, c}));
    parent->reorderChild(a, 1);  // a re-ordered: now after c at the same depth
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{b, d, c, a}));
    parent->reorderChild(b, 5);
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{d, c, a, b}));
}

TEST_F(NodeTest, ParentsRetainChildrenAndRemovalReleasesThem) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child, 0, 42);
    // One reference is the pool's, the other the parent's.
    EXPECT_EQ(child->getReferenceCount(), 2u);
    EXPECT_EQ(parent->getChildByTag(42), child);
    EXPECT_EQ(child->getParent(), parent);
    // Brings the count to 3, so the removal, which drops the parent's reference, leaves 2.
    child->retain();
    parent->removeChildByTag(42);
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getReferenceCount(), 2u);  // ours + the pool's
    child->release();
    // A child already parented is refused rather than shared.
    Node* other = Node::create();
    other->addChild(parent->getChildren().empty() ? child : child);
    Node* third = Node::create();
    third->addChild(child);
    EXPECT_EQ(child->getParent(), other);
}

TEST_F(NodeTest, StageNotificationsReachTheSubtreeInOrder) {
    std::vector<std::string> journal;
    auto* scene = engine::Scene::create();
    auto* root = JournalNode::create(journal, "root");
    auto* leaf = JournalNode::create(journal, "leaf");
    // Nothing is on the stage yet, so this adds no journal entry; both nodes enter when the scene
    // runs.
    root->addChild(leaf);
    scene->addChild(root);
    engine::Director::shared().runWithScene(scene);
    EXPECT_EQ(journal, (std::vector<std::string>{"enter root", "enter leaf"}));
    EXPECT_TRUE(leaf->isRunning());
    journal.clear();
    auto* late = JournalNode::create(journal, "late");
    // The parent is already running, so the new child enters within addChild, without waiting for
    // a frame.
    leaf->addChild(late);
    EXPECT_EQ(journal, (std::vector<std::string>{"enter late"}));
    journal.clear();
    scene->removeChild(root);
    EXPECT_EQ(journal, (std::vector<std::string>{"exit root", "exit leaf", "exit late"}));
    // No frame has ended since the removal, so the pool still keeps this node alive to be asked.
    EXPECT_FALSE(late->isRunning());
}

TEST_F(NodeTest, TransformsConvertBetweenNodeAndWorldSpace) {
    Node* parent = Node::create();
    parent->setPosition(100, 50);
    parent->setScale(2);
    Node* child = Node::create();
    child->setContentSize({20, 10});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setPosition(10, 10);
    parent->addChild(child);
    // The child's centre sits at its position in the parent: (10,10) -> world (120,70).
    Vec2 centre = child->convertToWorldSpace(Vec2(10, 5));
    EXPECT_NEAR(centre.x, 120, 1e-4);
    EXPECT_NEAR(centre.y, 70, 1e-4);
    // The inverse by hand: (120 - 100) / 2 = 10 in the parent, less the position 10, plus the
    // anchor offset 10, gives x 10; y is (70 - 50) / 2 - 10 + 5 = 5.
    Vec2 back = child->convertToNodeSpace(Vec2(120, 70));
    EXPECT_NEAR(back.x, 10, 1e-4);
    EXPECT_NEAR(back.y, 5, 1e-4);
    // The box is in the parent's space, so the parent's scale plays no part: the left edge is 10 -
    // 20 x 0.5 = 0 and the top 10 + 10 x 0.5 = 15.
    auto box = child->getBoundingBox();
    EXPECT_NEAR(box.getMinX(), 0, 1e-4);
    EXPECT_NEAR(box.getMaxY(), 15, 1e-4);
    // Rotation is clockwise in degrees: +90 turns the x axis onto -y.
    child->setRotation(90);
    // Subtracting two converted points cancels the translation and leaves the direction: 10 units
    // along the child's x axis, doubled by the parent's scale.
    Vec2 right = child->convertToWorldSpace(Vec2(20, 5)) - child->convertToWorldSpace(Vec2(10, 5));
    EXPECT_NEAR(right.x, 0, 1e-4);
    EXPECT_NEAR(right.y, -20, 1e-4);
    box = child->getBoundingBox();
    EXPECT_NEAR(box.size.width, 10, 1e-4);
    EXPECT_NEAR(box.size.height, 20, 1e-4);
}

TEST_F(NodeTest, OpacityCascadesAndVisibilityIsInherited) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    child->setOpacity(128);
    // 128 x 128 / 255 is 64.25, cut to 64 by integer division.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    parent->setVisible(false);
    // Hiding the parent leaves the child's own flag alone; only isVisibleInTree looks at the
    // ancestors.
    EXPECT_TRUE(child->isVisible());
    EXPECT_FALSE(child->isVisibleInTree());
}

// The displayed opacity is kept between questions; every change up the tree
// (an ancestor's opacity, a new parent, no parent, a parent gone) shows in the
// next answer.
TEST_F(NodeTest, DisplayedOpacityFollowsEveryChangeUpTheTree) {
    Node* grandparent = Node::create();
    Node* parent = Node::create();
    Node* other = Node::create();
    Node* child = Node::create();
    grandparent->addChild(parent);
    parent->addChild(child);
    other->setOpacity(51);
    child->setOpacity(200);
    // Asking before each change matters: it fills the kept value, so a change that failed to
    // invalidate it would show up as a stale answer.
    EXPECT_EQ(child->getDisplayedOpacity(), 200);
    grandparent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 200 * 128 / 255);
    parent->setOpacity(128);
    // Each level truncates on its own: 200 x 128 / 255 gives 100, then 100 x 128 / 255 gives 50.
    EXPECT_EQ(child->getDisplayedOpacity(), (200 * 128 / 255) * 128 / 255);
    child->retain();
    parent->removeChild(child);
    EXPECT_EQ(child->getDisplayedOpacity(), 200);
    other->addChild(child);
    child->release();
    EXPECT_EQ(child->getDisplayedOpacity(), 200 * 51 / 255);
    other->setOpacity(255);
    EXPECT_EQ(child->getDisplayedOpacity(), 200);
    // A parent that dies leaves its children without one.
    Node* lonely = Node::create();
    Node* dying = Node::create();
    dying->setOpacity(10);
    dying->addChild(lonely);
    lonely->retain();
    EXPECT_EQ(lonely->getDisplayedOpacity(), 10);
    // The pool held the only reference to the dying node, while lonely survives through the retain
    // above. The nodes from the first half of the test go as well, so their pointers must not be
    // used after this.
    engine::AutoreleasePool::shared().drain();
    EXPECT_EQ(lonely->getParent(), nullptr);
    EXPECT_EQ(lonely->getDisplayedOpacity(), 255);
    lonely->release();
}

TEST_F(NodeTest, AutoreleasedObjectsDieAtTheEndOfTheFrame) {
    // Counts are compared with this starting value because the fixture may have live objects of
    // its own.
    std::size_t before = engine::Ref::liveCount();
    Node::create();
    Node* kept = Node::create();
    kept->retain();
    EXPECT_EQ(engine::Ref::liveCount(), before + 2);
    stepFrames(1);
    EXPECT_EQ(engine::Ref::liveCount(), before + 1);
    kept->release();
    EXPECT_EQ(engine::Ref::liveCount(), before);
}

TEST_F(NodeTest, ReplacedSceneLeavesAtTheStartOfTheNextFrame) {
    auto& director = engine::Director::shared();
    std::vector<std::string> journal;
    auto* first = engine::Scene::create();
    first->addChild(JournalNode::create(journal, "first"));
    director.runWithScene(first);
    auto* second = engine::Scene::create();
    second->addChild(JournalNode::create(journal, "second"));
    // Drops the entry made when the first scene ran, leaving only what the replacement causes.
    journal.clear();
    director.replaceScene(second);
    EXPECT_EQ(director.getRunningScene(), first);
    EXPECT_TRUE(journal.empty());
    stepFrames(1);
    EXPECT_EQ(director.getRunningScene(), second);
    EXPECT_EQ(journal, (std::vector<std::string>{"exit first", "enter second"}));
    director.reset();  // before the journal goes out of scope
}
