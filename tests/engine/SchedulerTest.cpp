/*
 * Checks when the scheduler calls back: per-frame updates, keyed timers with interval, delay and
 * repeat count, and work put off to a later frame. The fixture runs an empty scene, and nodes
 * added to it are on the stage. Time moves only through stepFrames, so a test knows which frame
 * each callback belongs to.
 */
#include <gtest/gtest.h>

#include "EngineTest.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using engine::Node;

namespace {
class Counter : public Node {
public:
    static Counter* create() {
        auto* c = new Counter();
        c->autorelease();
        return c;
    }
    void update(float dt) override {
        ++updates;
        total += dt;
    }
    int updates = 0;
    float total = 0;
};
} // namespace

class SchedulerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = engine::Scene::create();
        engine::Director::shared().runWithScene(scene);
    }
    // Not retained here; being the running scene keeps it alive after the pool lets go of it.
    engine::Scene* scene = nullptr;
};

TEST_F(SchedulerTest, UpdatesRunOncePerFrameOnlyWhileOnStage) {
    auto* node = Counter::create();
    node->retain();  // survives the frames it spends off the stage
    // Asked for off the stage, the update is remembered and starts when the node enters, with no
    // second call.
    node->scheduleUpdate();
    stepFrames(3);
    EXPECT_EQ(node->updates, 0);  // not on the stage yet
    scene->addChild(node);
    stepFrames(3);
    EXPECT_EQ(node->updates, 3);
    node->pause();
    stepFrames(2);
    EXPECT_EQ(node->updates, 3);
    node->resume();
    stepFrames(1);
    EXPECT_EQ(node->updates, 4);
    node->removeFromParent();
    stepFrames(2);
    EXPECT_EQ(node->updates, 4);
    node->release();
}

TEST_F(SchedulerTest, IntervalDelayAndRepeatCount) {
    auto* node = Node::create();
    scene->addChild(node);
    std::vector<unsigned> fired;
    unsigned frame = 0;
    // Every 0.1 s after a 0.25 s delay, three times in all.
    node->schedule([&](float) { fired.push_back(frame); }, "tick", 0.1f, 2, 0.25f);
    // The callback reads this same variable, so it records the frame it fired in. With 0.05 s
    // steps the delay ends at frame 5 and the 0.1 s interval adds two frames each time: 5, 7, 9.
    // The repeat count of 2 is in addition to the first firing.
    for (frame = 1; frame <= 60; ++frame) stepFrames(1, 0.05f);
    EXPECT_EQ(fired, (std::vector<unsigned>{5, 7, 9}));
    EXPECT_FALSE(node->isScheduled("tick"));
}

TEST_F(SchedulerTest, ScheduleOnceAndUnscheduleFromInsideACallback) {
    auto* node = Node::create();
    scene->addChild(node);
    int once = 0, repeating = 0;
    node->scheduleOnce([&](float) { ++once; }, 0.5f, "once");
    node->schedule([&](float) {
        // A timer may remove itself while it runs; the remaining frames must not call it again.
        if (++repeating == 3) node->unschedule("repeat");
    }, "repeat");
    stepFrames(60);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeating, 3);
}

TEST_F(SchedulerTest, PerformLaterRunsOnALaterFrameNotDuringTheCall) {
    int calls = 0;
    engine::Director::shared().getScheduler().performLater([&] { ++calls; });
    EXPECT_EQ(calls, 0);
    stepFrames(1);
    EXPECT_EQ(calls, 1);
    engine::Director::shared().getScheduler().performLater([&] { ++calls; }, 0.5f);
    // The half second is bracketed by 29 and 31 frames, since summed float steps may fall just
    // short of it on the exact frame.
    stepFrames(29);
    EXPECT_EQ(calls, 1);
    stepFrames(2);
    EXPECT_EQ(calls, 2);
}

TEST_F(SchedulerTest, CleanupDropsEveryCallbackOfTheSubtree) {
    auto* parent = Node::create();
    auto* child = Counter::create();
    parent->addChild(child);
    scene->addChild(parent);
    child->scheduleUpdate();
    int ticks = 0;
    child->schedule([&](float) { ++ticks; }, "t");
    stepFrames(1);
    // The earlier frame emptied the pool, so the scene holds the only reference; without this the
    // removal would destroy the subtree.
    parent->retain();
    scene->removeChild(parent, true);
    // Back on the stage, callbacks that had only been paused would resume; the counts staying at 1
    // show they were dropped.
    scene->addChild(parent);
    parent->release();
    stepFrames(3);
    EXPECT_EQ(child->updates, 1);
    EXPECT_EQ(ticks, 1);
}

// Timers of different targets fire in the order the targets were first given
// one, never in the order of their addresses: addresses change from launch to
// launch, and a seeded run must repeat exactly.
TEST_F(SchedulerTest, TimersOfDifferentTargetsFireInTheOrderTheyWereScheduled) {
    auto* a = Node::create();
    auto* b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    // Scheduling the higher address first makes any ordering by address come out reversed and fail
    // the comparison.
    Node* high = a > b ? a : b;
    Node* low = a > b ? b : a;
    std::vector<std::string> fired;
    // With no delay both timers are due in the same frame, so only the order of scheduling can
    // decide between them.
    high->scheduleOnce([&](float) { fired.push_back("first"); }, 0.0f, "t");
    low->scheduleOnce([&](float) { fired.push_back("second"); }, 0.0f, "t");
    stepFrames(1);
    EXPECT_EQ(fired, (std::vector<std::string>{"first", "second"}));
}
