/*
 * Drives a menu with one image button through made-up touches and checks when the button shows as
 * pressed and when its callback fires. SetUp puts the menu on stage, and the tests then talk to
 * the Director's touch dispatcher, which passes touches on to the menu for as long as it is
 * registered. The callback reports through two fixture fields, a counter and the last sender.
 */
#include <gtest/gtest.h>

#include "UiTest.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"

using namespace engine;

// A 4x4 white image scaled up to a 40x40 button centred at (100, 100).
class MenuTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        scene = Scene::create();
        menu = Menu::create();
        item = MenuItemImage::create("white.png", "white.png", "white.png", [this](Ref* sender) {
            ++activations;
            lastSender = sender;
        });
        ASSERT_NE(item, nullptr);
        // 4 x 10 = 40, so the button covers 80 to 120 on both axes; the touch points in the tests
        // are chosen against that.
        item->setScale(10);
        item->setPosition(100, 100);
        menu->addChild(item);
        scene->addChild(menu);
        // Going on stage is what registers the menu for touches; no test does it by hand.
        Director::shared().runWithScene(scene);
    }
    TouchDispatcher& touches() { return Director::shared().getTouchDispatcher(); }

    Scene* scene = nullptr;
    Menu* menu = nullptr;
    MenuItemImage* item = nullptr;
    int activations = 0;
    Ref* lastSender = nullptr;
};

TEST_F(MenuTest, RegistersSwallowingAtMenuPriorityWhileOnStage) {
    EXPECT_TRUE(menu->isRegistered());
    // -128 is the priority the menu has when nobody sets one.
    EXPECT_EQ(touches().priorityOf(static_cast<TargetedTouchDelegate*>(menu)), -128);
    menu->removeFromParent();
    EXPECT_FALSE(touches().hasDelegate(static_cast<TargetedTouchDelegate*>(menu)));
}

TEST_F(MenuTest, ActivatesOnReleaseInsideShowingSelectedWhilePressed) {
    touches().touchBegan(1, Vec2(105, 95));
    EXPECT_EQ(menu->getPressedItem(), item);
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(item->getSelectedImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    EXPECT_EQ(activations, 0);
    // The release is at another point than the press but still on the button, which is enough to
    // activate it.
    touches().touchEnded(1, Vec2(110, 110));
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(lastSender, item);
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(item->getNormalImage()->isVisible());
}

TEST_F(MenuTest, ReleaseOutsideOrOnADisabledItemDoesNothing) {
    touches().touchBegan(1, Vec2(100, 100));
    touches().touchMoved(1, Vec2(200, 200));
    // Dragging off the button clears the highlight at once, before the release.
    EXPECT_FALSE(item->isSelected());
    touches().touchEnded(1, Vec2(200, 200));
    EXPECT_EQ(activations, 0);

    touches().touchBegan(2, Vec2(300, 300));  // misses every item
    EXPECT_EQ(menu->getPressedItem(), nullptr);
    touches().touchEnded(2, Vec2(300, 300));

    item->setEnabled(false);
    EXPECT_TRUE(item->getDisabledImage()->isVisible());
    touches().touchBegan(3, Vec2(100, 100));
    touches().touchEnded(3, Vec2(100, 100));
    EXPECT_EQ(activations, 0);
}

TEST_F(MenuTest, PriorityChangesApplyToTheRegisteredMenu) {
    menu->setTouchPriority(-130);
    // The existing registration takes the new priority; the menu need not leave the stage and
    // return.
    EXPECT_EQ(touches().priorityOf(static_cast<TargetedTouchDelegate*>(menu)), -130);
    menu->unregisterTouches();
    EXPECT_FALSE(menu->isRegistered());
    // The menu is still in the scene, so only the missing registration keeps this touch from the
    // button.
    touches().touchBegan(1, Vec2(100, 100));
    touches().touchEnded(1, Vec2(100, 100));
    EXPECT_EQ(activations, 0);
}
