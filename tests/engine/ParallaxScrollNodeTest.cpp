// Endless bands of scenery: moved by ratio x velocity x 32 x dt, wrapped to the
// far end of their band when they leave the visible width.
#include <gtest/gtest.h>

#include "EngineTest.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParallaxScrollNode.h"

using engine::Node;
using engine::Vec2;

namespace {

class ParallaxScrollNodeTest : public EngineTest {
protected:
    // A band of three 300-point nodes laid from x = 0 on a 480-point screen
    // (any two of them cover the screen, as the location art does).
    engine::ParallaxScrollNode* makeNode(float ratio) {
        auto* scroll = engine::ParallaxScrollNode::create();
        scroll->setVisibleWidth(480);
        std::vector<Node*> band;
        for (int i = 0; i < 3; ++i) {
            Node* piece = Node::create();
            piece->setContentSize(engine::Size(300, 100));
            piece->setAnchorPoint(Vec2(0, 0));
            band.push_back(piece);
        }
        scroll->addInfiniteScrollWithObjects(band, 1, Vec2(ratio, 0), Vec2(0, 20), Vec2(1, 0), Vec2(0, 0),
                                             Vec2(0, 0));
        return scroll;
    }
    static std::vector<float> xs(engine::ParallaxScrollNode* scroll) {
        std::vector<float> out;
        for (Node* piece : scroll->getBandObjects(0)) out.push_back(piece->getPositionX());
        return out;
    }
};

TEST_F(ParallaxScrollNodeTest, LaysTheBandEndToEnd) {
    auto* scroll = makeNode(0.1f);
    EXPECT_EQ(xs(scroll), (std::vector<float>{0, 300, 600}));
    EXPECT_FLOAT_EQ(scroll->getBandLength(0), 900);
    for (Node* piece : scroll->getBandObjects(0)) {
        EXPECT_EQ(piece->getParent(), scroll);
        EXPECT_FLOAT_EQ(piece->getPositionY(), 20);
    }
}

TEST_F(ParallaxScrollNodeTest, MovesByRatioTimesVelocityTimesThirtyTwoTimesDt) {
    const struct {
        float vx, dt, ratio, moved;
    } cases[] = {
        {0, 1.0f / 60, 0.07f, 0},                 // standing still: nothing moves
        {-10, 0.5f, 0.1f, -10 * 32 * 0.5f * 0.1f},  // forward: scenery slides left
        {10, 0.5f, 0.1f, 10 * 32 * 0.5f * 0.1f},    // backwards: the other way
        {-10, 0.5f, 0.01f, -10 * 32 * 0.5f * 0.01f},
    };
    for (const auto& c : cases) {
        auto* scroll = makeNode(c.ratio);
        scroll->updateWithVelocity(Vec2(c.vx, 0), c.dt);
        const std::vector<float> at = xs(scroll);
        EXPECT_NEAR(at[0], c.moved, 1e-4) << c.vx << " " << c.ratio;
        EXPECT_NEAR(at[1], 300 + c.moved, 1e-4) << c.vx << " " << c.ratio;
    }
}

TEST_F(ParallaxScrollNodeTest, NodeLeavingTheScreenGoesToTheOtherEndOfItsBand) {
    auto* scroll = makeNode(1.0f);
    // 350 points to the left: the first node (0..300) is off the screen and
    // becomes the last, right after the third one.
    scroll->updateWithVelocity(Vec2(-350.0f / 32, 0), 1.0f);
    EXPECT_EQ(xs(scroll), (std::vector<float>{550, -50, 250}));
    // And back the way it came: the nodes past the right edge come round to the left.
    scroll->updateWithVelocity(Vec2(400.0f / 32, 0), 1.0f);
    EXPECT_EQ(xs(scroll), (std::vector<float>{50, 350, -250}));
}

// The screen's left edge is found in the band's own space through whatever
// holds it: moved parents (anchors included) and a scaled one.
TEST_F(ParallaxScrollNodeTest, TheScreensEdgeIsFoundThroughItsParents) {
    struct Case {
        const char* what;
        Vec2 parentAt, parentAnchor;
        float grandparentScale;
        Vec2 grandparentAt;
        std::vector<float> xs;  // after a move of one point to the left
    } cases[] = {
        {"not moved", {0, 0}, {0, 0}, 1, {0, 0}, {-1, 299, 599}},
        // The screen's edge at x 350 of the band: the first node (-1..299) wraps.
        {"moved", {-350, 0}, {0, 0}, 1, {0, 0}, {899, 299, 599}},
        {"moved by its anchor too", {-260, 0}, {0.5f, 0}, 1, {0, 0}, {899, 299, 599}},
        {"moved twice", {-300, 0}, {0, 0}, 1, {-50, 0}, {899, 299, 599}},
        // World x = 100 + 2 (x - 380): the edge at x 330.
        {"under a scaled node", {-380, 0}, {0, 0}, 2, {100, 0}, {899, 299, 599}},
        // World x = 100 + 2 (x - 320): the edge at x 270, left of the first node's end.
        {"under a scaled node, nearer", {-320, 0}, {0, 0}, 2, {100, 0}, {-1, 299, 599}},
    };
    for (const Case& c : cases) {
        Node* grandparent = Node::create();
        grandparent->setScale(c.grandparentScale);
        grandparent->setPosition(c.grandparentAt);
        Node* parent = Node::create();
        parent->setContentSize(engine::Size(100, 100));
        parent->setAnchorPoint(c.parentAnchor);
        parent->setPosition(c.parentAt);
        grandparent->addChild(parent);
        auto* scroll = makeNode(1.0f);
        parent->addChild(scroll);
        scroll->updateWithVelocity(Vec2(-1.0f / 32, 0), 1.0f);
        EXPECT_EQ(xs(scroll), c.xs) << c.what;
    }
}

TEST_F(ParallaxScrollNodeTest, EndlessDrivingNeverLeavesAGap) {
    auto* scroll = makeNode(0.07f);
    for (int frame = 0; frame < 12000; ++frame) {
        // Forward for a while, then as far in reverse.
        scroll->updateWithVelocity(Vec2(frame < 6000 ? -12 : 12, 0), 1.0f / 60);
        // Every point of the screen is covered by one of the three nodes.
        for (float x = 0; x <= 480; x += 40) {
            bool covered = false;
            for (float left : xs(scroll)) covered = covered || (left <= x && x <= left + 300);
            ASSERT_TRUE(covered) << "frame " << frame << " x " << x;
        }
    }
}

} // namespace
