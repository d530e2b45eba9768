/*
 * Plays the timelines of a designer file frame by frame and checks the icon's properties and the
 * completions the delegate hears. The fixture reads the file, makes the screen the manager's
 * delegate and runs it in a scene; from then on time moves only through stepFrames, at 60 frames a
 * second. "Enter" starts by itself on reading and lasts 1 s, "Exit" lasts 0.5 s and "Pulse" 0.25
 * s, and the frame counts follow from these lengths.
 */
#include <gtest/gtest.h>

#include "TestScreens.h"
#include "engine/designer/DesignerReader.h"
#include "engine/designer/TimelineManager.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/SpriteFrame.h"

using namespace engine;

class TimelineTest : public DesignerTest {
protected:
    void SetUp() override {
        DesignerTest::SetUp();
        DesignerReader* reader = DesignerReader::create(registry());
        screen = dynamic_cast<TestScreen*>(reader->readNodeGraphFromFile("timeline.ccbi"));
        // A failed assertion here skips the test body but not TearDown, which must therefore cope
        // with a null manager.
        ASSERT_NE(screen, nullptr);
        manager = reader->getAnimationManager();
        ASSERT_NE(manager, nullptr);
        // "Enter" is already running by now, but no frame has been stepped, so the delegate misses
        // no completion.
        manager->setDelegate(screen);
        Scene* scene = Scene::create();
        scene->addChild(screen);
        Director::shared().runWithScene(scene);
        icon = screen->icon;
        ASSERT_NE(icon, nullptr);
    }
    void TearDown() override {
        // The screen is the delegate, so the manager lets go of it before the scene is torn down.
        if (manager) manager->setDelegate(nullptr);
        DesignerTest::TearDown();
    }
    TestScreen* screen = nullptr;
    TimelineManager* manager = nullptr;
    Sprite* icon = nullptr;
};

TEST_F(TimelineTest, ReadingStartsTheAutoPlayTimelineAtItsFirstKeyframes) {
    EXPECT_EQ(manager->getAutoPlayTimelineName(), "Enter");
    EXPECT_EQ(manager->getRunningTimelineName(), "Enter");
    EXPECT_EQ(manager->getRootNode(), screen);
    EXPECT_EQ(screen->getUserObject(), manager);
    EXPECT_EQ(icon->getPosition(), Vec2(0, 0));
    EXPECT_EQ(icon->getOpacity(), 0);
    EXPECT_FALSE(icon->isVisible());
}

TEST_F(TimelineTest, KeyframesLandOnTheirValuesAtTheirFrames) {
    SpriteFrame* plain = SpriteFrameCache::shared().getSpriteFrameByName("plain.png");
    SpriteFrame* trimmed = SpriteFrameCache::shared().getSpriteFrameByName("trimmed.png");
    stepFrames(14);  // 0.233 s
    // One frame before the keyframe at 0.25 s. Visibility switches on the keyframe itself and has
    // no values in between.
    EXPECT_FALSE(icon->isVisible());
    EXPECT_TRUE(icon->isFrameDisplayed(plain));
    stepFrames(1);  // 0.25 s
    EXPECT_TRUE(icon->isVisible());
    stepFrames(15);  // 0.5 s
    EXPECT_NEAR(icon->getPositionX(), 50, 0.01);
    EXPECT_NEAR(icon->getPositionY(), 25, 0.01);
    EXPECT_EQ(icon->getOpacity(), 255);
    EXPECT_TRUE(icon->isFrameDisplayed(trimmed));
    // Ease in with rate 2 at half time: 1 + 2 * 0.25.
    EXPECT_NEAR(icon->getScale(), 1.5, 0.01);
    stepFrames(30);  // 1.0 s: the end
    EXPECT_EQ(icon->getPosition(), Vec2(100, 50));
    EXPECT_FLOAT_EQ(icon->getScale(), 3);
    EXPECT_FALSE(manager->isRunning());
}

TEST_F(TimelineTest, DelegateHearsEachCompletionOnce) {
    // One frame short of the full second, so a completion reported early would show.
    stepFrames(59);
    EXPECT_TRUE(screen->completed.empty());
    stepFrames(1);
    ASSERT_EQ(screen->completed, std::vector<std::string>{"Enter"});
    stepFrames(60);
    EXPECT_EQ(screen->completed.size(), 1u);
    manager->run("Exit");
    // Twice the length of "Exit", which is still reported just once.
    stepFrames(60);
    EXPECT_EQ(screen->completed, (std::vector<std::string>{"Enter", "Exit"}));
}

TEST_F(TimelineTest, RunningAnotherTimelineRestoresWhatItDoesNotAnimate) {
    stepFrames(30);
    ASSERT_TRUE(manager->run("Exit"));
    // Position, opacity, scale and visibility go back to their values in the file.
    EXPECT_EQ(icon->getPosition(), Vec2(10, 10));
    EXPECT_EQ(icon->getOpacity(), 255);
    EXPECT_FLOAT_EQ(icon->getScale(), 1);
    EXPECT_TRUE(icon->isVisible());
    stepFrames(15);  // 0.25 s of 0.5
    EXPECT_NEAR(icon->getRotation(), 45, 0.01);
    // Halfway from white to (0, 100, 200) is 127.5, 177.5 and 227.5, each rounded up.
    EXPECT_EQ(icon->getColor(), (Color3B{128, 178, 228}));
    stepFrames(15);
    EXPECT_FLOAT_EQ(icon->getRotation(), 90);
    EXPECT_EQ(icon->getColor(), (Color3B{0, 100, 200}));
    // Enter was cut short: it never completed.
    EXPECT_EQ(screen->completed, std::vector<std::string>{"Exit"});
}

TEST_F(TimelineTest, ChainedTimelineRepeatsAndReportsEachRound) {
    manager->run("Pulse");
    stepFrames(14);
    EXPECT_FLOAT_EQ(icon->getScale(), 1);  // instant: holds until the next keyframe
    stepFrames(1);
    EXPECT_EQ(screen->completed, std::vector<std::string>{"Pulse"});
    EXPECT_EQ(manager->getRunningTimelineName(), "Pulse");
    // Together with the first 15 frames this makes 60, four rounds of 15 and so four reports.
    stepFrames(45);
    EXPECT_EQ(screen->completed.size(), 4u);
}

TEST_F(TimelineTest, UnknownTimelineIsRefused) {
    LogCapture capture;
    EXPECT_FALSE(manager->run("Nope"));
    EXPECT_TRUE(capture.contains("no timeline named Nope"));
    // The refused call leaves the running timeline alone.
    EXPECT_EQ(manager->getRunningTimelineName(), "Enter");
}

TEST_F(TimelineTest, SubFileGetsItsOwnManager) {
    DesignerReader* reader = DesignerReader::create(registry());
    Node* root = reader->readNodeGraphFromFile("subfile.ccbi");
    ASSERT_NE(root, nullptr);
    Node* panel = root->getChildByName("panel");
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->getChildrenCount(), 1u);
    Node* content = panel->getChildren()[0];
    EXPECT_NE(content->getUserObject(), nullptr);
    // A file's root carries its manager as user object, so the content read from the inner file
    // must differ here from the outer one.
    EXPECT_NE(content->getUserObject(), reader->getAnimationManager());
    EXPECT_NE(content->findDescendantByName("topRight"), nullptr);
}
