/*
 * Checks how screens behave on a running stage, mainly overlays that must keep touches from
 * whatever lies below them. The fixture puts a menu button and a catch-all touch delegate under
 * each overlay, and tap() sends a began and ended pair through the dispatcher, where the lower
 * priority number hears a touch first. An overlay's backdrop sits at -129, ahead of ordinary menus
 * at -128, until the entering timeline ends and the overlay's own controls are raised to -130.
 * Timelines and actions move only through stepFrames(). Layout, number grouping and the shared
 * click effects are tested as well.
 */
#include <gtest/gtest.h>

#include "shell/GlobalActions.h"
#include "shell/NumberFormat.h"
#include "shell/OverlayLayer.h"
#include "TestScreens.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/designer/DesignerReader.h"
#include "engine/designer/TimelineManager.h"
#include "engine/input/TouchDelegate.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

// The static member needs one definition outside its class. It keeps its value between tests, so
// SetUp sets it back to zero.
int TestOverlay::destroyed = 0;

// Whatever lies under an overlay: a menu button at the same place and a
// catch-all touch delegate behind it.
class ScreenBelow : public TargetedTouchDelegate {
public:
    // Returning true claims the touch. The counter therefore goes up for each touch that gets past
    // everything ahead of it.
    bool onTouchBegan(Touch*) override {
        ++touches;
        return true;
    }
    int touches = 0;
};

class ScreenPatternTest : public DesignerTest {
protected:
    void SetUp() override {
        DesignerTest::SetUp();
        TestOverlay::destroyed = 0;
        scene = Scene::create();
        Menu* menu = Menu::create();
        MenuItemImage* button = MenuItemImage::create("white.png", "", "", [this](Ref*) { ++belowPresses; });
        button->setScale(5);
        button->setPosition(240, 160);
        menu->addChild(button);
        scene->addChild(menu);
        Director::shared().runWithScene(scene);
        // Priority 0 puts it behind the menus, so it hears only touches that no menu or overlay
        // has taken.
        dispatcher().addTargetedDelegate(&below, 0, true);
    }
    void TearDown() override {
        // The delegate is a plain member of the fixture, so the dispatcher must forget it before
        // the fixture is destroyed.
        dispatcher().removeDelegate(&below);
        DesignerTest::TearDown();
    }
    TouchDispatcher& dispatcher() { return Director::shared().getTouchDispatcher(); }
    // Both calls use touch id 1, and ending the touch lets the next tap reuse it.
    void tap(Vec2 p) {
        dispatcher().touchBegan(1, p);
        dispatcher().touchEnded(1, p);
    }
    int priorityOf(Node* node) {
        // The cast selects the delegate base of the menu, the pointer type the dispatcher looks
        // delegates up by. Any other kind of node gives 0, which is also a scroll view's starting
        // priority.
        if (auto* menu = dynamic_cast<Menu*>(node)) return dispatcher().priorityOf(static_cast<TargetedTouchDelegate*>(menu));
        if (auto* view = dynamic_cast<ScrollView*>(node)) return dispatcher().priorityOf(static_cast<TargetedTouchDelegate*>(view));
        return 0;
    }

    Scene* scene = nullptr;
    ScreenBelow below;
    int belowPresses = 0;
};

TEST_F(ScreenPatternTest, CreateLayerRetainsOnceAndLeavingTheStageReleases) {
    TestOverlay* overlay = TestOverlay::createLayer(nullptr);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getReferenceCount(), 2u);  // pool + creator
    ASSERT_NE(overlay->getAnimationManager(), nullptr);
    EXPECT_EQ(overlay->getAnimationManager()->getDelegate(), overlay);
    scene->addChild(overlay);
    stepFrames(1);  // pool drained
    EXPECT_EQ(overlay->getReferenceCount(), 2u);  // parent + creator
    TimelineManager* manager = overlay->getAnimationManager();
    // Keeps the manager alive past the overlay, so that its delegate can still be read after the
    // overlay is gone.
    manager->retain();
    overlay->removeFromParent();
    // The count was 2, for parent and creator. One removal brings it to zero, so leaving the stage
    // also gives up the creator's reference.
    EXPECT_EQ(TestOverlay::destroyed, 1);
    // The manager does not own its delegate, so it must be cleared when the overlay dies or it
    // would point to freed memory.
    EXPECT_EQ(manager->getDelegate(), nullptr);
    manager->release();
}

TEST_F(ScreenPatternTest, OverlayButtonsWaitForTheEnteringTimelineAndNothingBelowHearsATouch) {
    TestOverlay* overlay = TestOverlay::createLayer(nullptr);
    ASSERT_NE(overlay, nullptr);
    scene->addChild(overlay);
    auto* backdrop = dynamic_cast<OverlayLayer*>(overlay->getChildren()[0]);
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(dispatcher().priorityOf(static_cast<TargetedTouchDelegate*>(backdrop)), -129);

    // The overlay's button is still at the ordinary menu priority, behind the backdrop, so the
    // backdrop takes this tap and neither button is pressed.
    tap(Vec2(240, 160));
    EXPECT_EQ(overlay->closes, 0);
    EXPECT_EQ(belowPresses, 0);
    EXPECT_EQ(below.touches, 0);

    stepFrames(30);  // "Enter" is 0.5 s
    ASSERT_EQ(overlay->completed, std::vector<std::string>{"Enter"});
    // -130 comes ahead of the backdrop's -129, so from now on the close button hears the tap
    // first.
    EXPECT_EQ(priorityOf(overlay->findDescendantByName("closeMenu")), -130);
    tap(Vec2(240, 160));
    EXPECT_EQ(overlay->closes, 1);
    EXPECT_EQ(belowPresses, 0);
    EXPECT_EQ(below.touches, 0);
    tap(Vec2(5, 300));  // anywhere else: the backdrop takes it
    EXPECT_EQ(below.touches, 0);

    stepFrames(15);  // "Exit" is 0.25 s, then the overlay removes itself
    EXPECT_EQ(TestOverlay::destroyed, 1);
    // The same spot as before: with the overlay gone, nothing stands ahead of the button below.
    tap(Vec2(240, 160));
    EXPECT_EQ(belowPresses, 1);
}

TEST_F(ScreenPatternTest, NestedMenusAndScrollViewsAreRaised) {
    TestOverlay* overlay = TestOverlay::createLayer(nullptr);
    ASSERT_NE(overlay, nullptr);
    scene->addChild(overlay);
    Node* deep = overlay->findDescendantByName("deepMenu");
    Node* scroll = overlay->findDescendantByName("scroll");
    Node* scrollMenu = overlay->findDescendantByName("scrollMenu");
    ASSERT_TRUE(deep && scroll && scrollMenu);
    EXPECT_EQ(deep->getParent()->getParent()->getParent()->getParent(), overlay);  // three layers deep
    // The starting values: both -128 and 0 lie behind the backdrop at -129, so these controls
    // cannot be used until the timeline ends.
    EXPECT_EQ(priorityOf(deep), -128);
    EXPECT_EQ(priorityOf(scroll), 0);
    stepFrames(30);
    EXPECT_EQ(priorityOf(deep), -130);
    EXPECT_EQ(priorityOf(scroll), -130);
    EXPECT_EQ(priorityOf(scrollMenu), -130);

    // Only the direct children are passed in, yet the deep menu and the one inside the scroll view
    // are unregistered, so the walk goes down the tree. The scroll view itself stays registered.
    ScreenLayer::removeTouches(overlay->getChildren());
    EXPECT_FALSE(dispatcher().hasDelegate(static_cast<TargetedTouchDelegate*>(dynamic_cast<Menu*>(deep))));
    EXPECT_FALSE(dispatcher().hasDelegate(static_cast<TargetedTouchDelegate*>(dynamic_cast<Menu*>(scrollMenu))));
    EXPECT_TRUE(dispatcher().hasDelegate(static_cast<TargetedTouchDelegate*>(dynamic_cast<ScrollView*>(scroll))));
}

TEST_F(ScreenPatternTest, AddTouchesStopsAtTheFirstNullEntry) {
    Menu* first = Menu::create();
    Menu* after = Menu::create();
    scene->addChild(first);
    scene->addChild(after);
    // The null ends the walk, so the first menu is raised and the one after it keeps -128.
    ScreenLayer::addTouches({first, nullptr, after});
    EXPECT_EQ(priorityOf(first), -130);
    EXPECT_EQ(priorityOf(after), -128);
}

TEST_F(ScreenPatternTest, LayoutFollowsAStretchedDesignWidth) {
    struct Case {
        float width;
    };
    for (float width : {480.0f, 568.0f}) {
        // Set before the file is read, because the positions are worked out from the design size
        // during loading.
        Director::shared().setDesignResolutionSize(width, 320, ResolutionPolicy::ShowAll);
        DesignerReader* reader = DesignerReader::create(registry());
        Node* root = reader->readNodeGraphFromFile("layout.ccbi");
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->getContentSize(), Size(width, 320));
        auto at = [root](const char* name) { return root->findDescendantByName(name)->getPosition(); };
        EXPECT_EQ(at("bottomLeft"), Vec2(20, 30)) << width;
        EXPECT_EQ(at("topLeft"), Vec2(20, 290)) << width;
        // Corners on the right keep their distance from the right edge: x is 460 at width 480 and
        // 548 at width 568.
        EXPECT_EQ(at("topRight"), Vec2(width - 20, 290)) << width;
        EXPECT_EQ(at("bottomRight"), Vec2(width - 20, 30)) << width;
        EXPECT_EQ(at("centre"), Vec2(width / 2, 160)) << width;
        Node* bar = root->findDescendantByName("bar");
        EXPECT_EQ(bar->getContentSize(), Size(width, 40)) << width;
        EXPECT_EQ(bar->getPosition(), Vec2(0, 320)) << width;
        // A tenth of the width: 48 at 480 and 56.8 at 568.
        EXPECT_EQ(at("barEnd"), Vec2(width / 10, 20)) << width;
        EXPECT_EQ(root->findDescendantByName("inner")->getContentSize(), Size(width - 10, 30)) << width;
    }
}

TEST(NumberFormatTest, GroupsDigitsInThrees) {
    // The cases cover both sides of each comma: 999 has none, 1000 has one, and -123 must not get
    // one after its sign. The smallest int is written as a subtraction because 2147483648 does not
    // fit an int; its positive value does not fit either, so it cannot simply be negated.
    const std::pair<int, const char*> cases[] = {
        {0, "0"},          {100, "100"},      {999, "999"},           {1000, "1,000"},
        {1234567, "1,234,567"}, {-123, "-123"}, {-1234, "-1,234"},    {-123456, "-123,456"},
        {2147483647, "2,147,483,647"}, {-2147483647 - 1, "-2,147,483,648"},
    };
    for (auto [n, text] : cases) {
        EXPECT_EQ(NumberFormat::numberWithCommas(n), text) << n;
        EXPECT_EQ(numberWithCommas(n), text) << n;
    }
}

TEST_F(ScreenPatternTest, AnimateClickPopsAndReturnsToOne) {
    Node* node = Node::create();
    scene->addChild(node);
    GlobalActions::animateClick(node);
    stepFrames(6);
    // Six frames bring the node to its peak and six more bring it back. The peak is compared with
    // a tolerance, while the end must be 1 so that repeated clicks do not change the size bit by
    // bit.
    EXPECT_NEAR(node->getScale(), 1.2, 0.01);
    stepFrames(6);
    EXPECT_FLOAT_EQ(node->getScale(), 1.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ScreenPatternTest, PlayClangPlaysTheMetalClang) {
    GlobalActions::playClang();
    // Must be fatal, since back() on an empty list is undefined.
    ASSERT_FALSE(audio().calls().empty());
    EXPECT_NE(audio().calls().back().find("playEffect metal-clang.mp3"), std::string::npos);
}
