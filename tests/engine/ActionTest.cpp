/*
 * Runs actions on a node in a live scene and checks their values, timing and order after a known
 * number of frames. Time moves only through stepFrames, at 60 frames a second unless a test passes
 * its own step, so each expected value follows from frames times step. The easing curves are plain
 * functions of progress from 0 to 1 and are tested without a scene, with one eased move joining
 * the two.
 */
#include <gtest/gtest.h>

#include "EngineTest.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using namespace engine;

class ActionTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto* scene = Scene::create();
        Director::shared().runWithScene(scene);
        node = Node::create();
        // The node joins the running scene, so that its actions are stepped with the frames.
        scene->addChild(node);
    }
    Node* node = nullptr;
};

// A sequence stepped frame by frame: move 0.5 s, call, wait 0.25 s, call, scale 0.25 s.
TEST_F(ActionTest, SequenceTimingFrameByFrame) {
    std::vector<int> calls;
    // Declared outside the loop because the callbacks capture it by reference and read the frame
    // being stepped at that moment.
    int frame = 0;
    node->runAction(Sequence::create({MoveTo::create(0.5f, Vec2(100, 0)), CallFunc::create([&] { calls.push_back(frame); }),
                                      DelayTime::create(0.25f), CallFunc::create([&] { calls.push_back(frame); }),
                                      ScaleTo::create(0.25f, 2.0f)}));
    const float dt = 0.05f;
    std::vector<float> xs;
    for (frame = 1; frame <= 25; ++frame) {
        stepFrames(1, dt);
        xs.push_back(node->getPositionX());
    }
    EXPECT_NEAR(xs[0], 10, 1e-3);   // 0.05 s of 0.5 s
    EXPECT_NEAR(xs[4], 50, 1e-3);   // halfway after 0.25 s
    EXPECT_NEAR(xs[9], 100, 1e-3);  // done at frame 10
    // At 0.05 s a frame the move takes 10 frames and the wait 5 more, so the calls fall on frames
    // 10 and 15. The scale ends on frame 20; the remaining five find nothing running.
    EXPECT_EQ(calls, (std::vector<int>{10, 15}));
    EXPECT_NEAR(node->getScale(), 2.0f, 1e-4);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ByActionsAreRelativeToTheStart) {
    node->setPosition(10, 10);
    node->setRotation(30);
    node->setOpacity(100);
    node->runAction(Spawn::create({MoveBy::create(0.2f, Vec2(5, -5)), RotateBy::create(0.2f, 90), FadeBy::create(0.2f, -40),
                                   ScaleBy::create(0.1f, 3)}));
    // 0.24 s in all, a little more than the longest action. Offsets add to the start, as in 30 +
    // 90 = 120 degrees, while the scale is multiplied.
    stepFrames(12, 0.02f);
    EXPECT_NEAR(node->getPositionX(), 15, 1e-4);
    EXPECT_NEAR(node->getPositionY(), 5, 1e-4);
    EXPECT_NEAR(node->getRotation(), 120, 1e-3);
    EXPECT_EQ(node->getOpacity(), 60);
    EXPECT_NEAR(node->getScale(), 3, 1e-4);
}

TEST_F(ActionTest, RepeatAndRepeatForeverKeepTheirRhythm) {
    int calls = 0;
    node->runAction(Repeat::create(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++calls; })}), 3));
    // A full second, though three rounds need only 0.3 s: the rest shows that no fourth round
    // begins.
    stepFrames(20, 0.05f);
    EXPECT_EQ(calls, 3);
    int forever = 0;
    auto* loop = RepeatForever::create(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++forever; })}));
    loop->setTag(7);
    node->runAction(loop);
    stepFrames(10, 0.05f);
    // 0.5 s at 0.1 s a round; a frame lost between rounds would lower the count.
    EXPECT_EQ(forever, 5);
    node->stopActionByTag(7);
    stepFrames(10, 0.05f);
    EXPECT_EQ(forever, 5);
}

// Actions of different nodes step in the order the nodes were first given one,
// never in the order of their addresses, which change from launch to launch.
TEST_F(ActionTest, NodesStepInTheOrderTheirActionsStarted) {
    auto* a = Node::create();
    auto* b = Node::create();
    node->getParent()->addChild(a);
    node->getParent()->addChild(b);
    // The node at the higher address is started first, so stepping by ascending address would give
    // the opposite order.
    Node* high = a > b ? a : b;
    Node* low = a > b ? b : a;
    std::vector<std::string> stepped;
    high->runAction(CallFunc::create([&] { stepped.push_back("first"); }));
    low->runAction(CallFunc::create([&] { stepped.push_back("second"); }));
    stepFrames(1);
    EXPECT_EQ(stepped, (std::vector<std::string>{"first", "second"}));
}

TEST_F(ActionTest, PausedTargetsHoldTheirActions) {
    node->runAction(MoveTo::create(1, Vec2(60, 0)));
    stepFrames(10);
    node->pause();
    stepFrames(30);
    // 60 units in 60 frames is one unit a frame: 10 before the pause, none during its 30 frames,
    // and the other 50 after resuming.
    EXPECT_NEAR(node->getPositionX(), 10, 1e-3);
    node->resume();
    stepFrames(50);
    EXPECT_NEAR(node->getPositionX(), 60, 1e-3);
}

TEST_F(ActionTest, StopAllActionsFromInsideAnAction) {
    int after = 0;
    node->runAction(Sequence::create({CallFunc::create([&] { node->stopAllActions(); }), CallFunc::create([&] { ++after; })}));
    node->runAction(MoveBy::create(1, Vec2(100, 0)));
    stepFrames(30);
    // The sequence is stopped while it is being stepped, so its second call must not run, even
    // though both calls are instant.
    EXPECT_EQ(after, 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

struct EaseCase {
    EaseKind kind;
    // The rate for In, Out and InOut and the period for the elastic curves; the back and bounce
    // curves are listed with 0.
    float parameter;
};

class EaseEnds : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseEnds, EveryCurveStartsAtZeroAndEndsAtOne) {
    EXPECT_NEAR(applyEase(GetParam().kind, 0, GetParam().parameter), 0, 1e-4);
    EXPECT_NEAR(applyEase(GetParam().kind, 1, GetParam().parameter), 1, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Curves, EaseEnds,
                         ::testing::Values(EaseCase{EaseKind::In, 2}, EaseCase{EaseKind::Out, 2}, EaseCase{EaseKind::InOut, 3},
                                           EaseCase{EaseKind::BackIn, 0}, EaseCase{EaseKind::BackOut, 0},
                                           EaseCase{EaseKind::BackInOut, 0}, EaseCase{EaseKind::ElasticIn, 0.3f},
                                           EaseCase{EaseKind::ElasticOut, 0.3f}, EaseCase{EaseKind::ElasticInOut, 0.45f},
                                           EaseCase{EaseKind::BounceIn, 0}, EaseCase{EaseKind::BounceOut, 0},
                                           EaseCase{EaseKind::BounceInOut, 0}));

TEST(Ease, CurvesHaveTheirShape) {
    // With rate 2, easing in squares the time, 0.5 to 0.25, and easing out takes the root, 0.25 to
    // 0.5.
    EXPECT_NEAR(ease::in(0.5f, 2), 0.25f, 1e-5);
    EXPECT_NEAR(ease::out(0.25f, 2), 0.5f, 1e-5);
    EXPECT_NEAR(ease::inOut(0.5f, 2), 0.5f, 1e-5);
    EXPECT_LT(ease::backIn(0.2f), 0);     // pulls back first
    EXPECT_GT(ease::backOut(0.8f), 1);    // overshoots
    EXPECT_GT(ease::elasticOut(0.1f), 1); // springs past the end
    // The first bounce touches the end value here: 7.5625 times the square of 1 / 2.75 is 1.
    EXPECT_NEAR(ease::bounceOut(1 / 2.75f), 1, 1e-4);
}

TEST_F(ActionTest, EasedMoveUsesTheCurveAndLandsExactly) {
    node->runAction(EaseIn(MoveTo::create(1, Vec2(100, 0)), 2));
    stepFrames(30);
    // Half the time squared is 0.25, so 25 of 100 units, where an even move would be at 50.
    EXPECT_NEAR(node->getPositionX(), 25, 1e-2);
    stepFrames(30);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100);
}
