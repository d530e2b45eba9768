// The way back ("back": Esc, or the pad's B) on the screens that had none, and
// the question before leaving, pressed through the desktop host's keys.
#include <gtest/gtest.h>

#include "HostInput.h"
#include "MenuTest.h"
#include "app/ScreenHandOver.h"
#include "run/PlayLayer.h"
#include "run/PrePlayBuyLayer.h"
#include "screens/ConfirmLayer.h"
#include "screens/HelpLayer.h"
#include "screens/MainLayer.h"
#include "screens/MapLayer.h"
#include "screens/PrePlayLayer.h"
#include "screens/TruckUpgradeLayer.h"
#include "shell/GameState.h"
#include "shell/StoredSettings.h"
#include "engine/ui/MenuItem.h"

namespace {

class WaysBackTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        ScreenHandOver::installRunHandOvers();
    }
    void back() {
        input.pressKey("back");
        input.releaseKey("back");
    }
    void select() {
        input.pressKey("select");
        input.releaseKey("select");
    }
    template <class T>
    T* childOf(engine::Node* parent) {
        for (engine::Node* child : parent->getChildren())
            if (auto* found = dynamic_cast<T*>(child)) return found;
        return nullptr;
    }
    HostInput input{{}};
};

TEST_F(WaysBackTest, TheMainMenuAsksBeforeLeavingTheGame) {
    show(MainLayer::createLayer(nullptr));
    settle();
    auto* menu = dynamic_cast<MainLayer*>(running());
    ASSERT_NE(menu, nullptr);
    back();
    settle(5);
    ConfirmLayer* question = ConfirmLayer::showingOver(menu);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->getQuestion(), "Leave Ridgehaul?");
    // The focus starts on staying; "back" again is staying too.
    input.beforeFrame();
    stepFrames(1);
    input.beforeFrame();
    ASSERT_NE(input.bindings().focus().focused(), nullptr);
    EXPECT_EQ(input.bindings().focus().focused()->getHandlerName(), ConfirmLayer::kCancelHandler);
    back();
    settle(5);
    EXPECT_EQ(ConfirmLayer::showingOver(menu), nullptr);
    EXPECT_FALSE(engine::Director::shared().isEndRequested());
    EXPECT_EQ(dynamic_cast<MainLayer*>(running()), menu);

    back();
    settle(5);
    ASSERT_NE(ConfirmLayer::showingOver(menu), nullptr);
    tapNamed(ConfirmLayer::showingOver(menu), ConfirmLayer::kConfirmHandler);
    settle(5);
    EXPECT_TRUE(engine::Director::shared().isEndRequested());
}

// Over the main menu, its overlays take the way back: Esc closes the help, and
// asks nothing.
TEST_F(WaysBackTest, AnOverlayOfTheMainMenuClosesOnTheWayBack) {
    show(MainLayer::createLayer(nullptr));
    settle();
    auto* menu = dynamic_cast<MainLayer*>(running());
    ASSERT_NE(menu, nullptr);
    menu->onClickedHelp(nullptr);
    settle();
    ASSERT_NE(childOf<HelpLayer>(menu), nullptr);
    back();
    settle();
    EXPECT_EQ(childOf<HelpLayer>(menu), nullptr);
    EXPECT_EQ(ConfirmLayer::showingOver(menu), nullptr);
    back();
    settle(5);
    EXPECT_NE(ConfirmLayer::showingOver(menu), nullptr) << "with the help gone, back asks again";
}

// Back in the shop before a run returns to the pre-play screen with the truck
// chosen, nothing spent and nothing driven.
TEST_F(WaysBackTest, TheShopGoesBackToThePrePlayScreen) {
    store().setIntegerForKey(StoredSettings::kXpLevel, 20);
    store().setBoolForKey(StoredSettings::truckUnlockedKey(2), true);
    store().setIntegerForKey(StoredSettings::kCoins, 120);
    PrePlayLayer* screen = PrePlayLayer::createLayer();
    ASSERT_NE(screen, nullptr);
    auto* state = new GameState();
    state->location = 2;
    screen->setGameState(state);
    show(screen);
    settle();
    while (screen->getTruckUpgradeLayer()->getTruck() != 2) {
        tapNamed(screen, "nextTruck");
        settle(20);
    }
    tapNamed(screen, "playBtn");
    settle();
    auto* run = dynamic_cast<PlayLayer*>(running());
    ASSERT_NE(run, nullptr);
    ASSERT_NE(childOf<PrePlayBuyLayer>(run), nullptr);
    back();
    settle();
    auto* again = dynamic_cast<PrePlayLayer*>(running());
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->getGameState(), nullptr);
    EXPECT_EQ(again->getGameState()->location, 2);
    EXPECT_EQ(again->getGameState()->truckNumber, 2);
    EXPECT_EQ(again->getTruckUpgradeLayer()->getTruck(), 2);
    EXPECT_EQ(store().getIntegerForKey(StoredSettings::kCoins, -1), 120);
}

// Closing an overlay or a page puts the focus back on the button that opened
// it: the help, the leaderboard from the main menu, the pre-play screen of a
// location back on the map.
TEST_F(WaysBackTest, TheFocusComesBackToTheButtonThatOpened) {
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            input.beforeFrame();
            stepFrames(1);
        }
    };
    auto focused = [&]() -> std::string {
        engine::MenuItem* item = input.bindings().focus().focused();
        if (!item) return "nothing";
        return item->getName().empty() ? item->getHandlerName() : item->getName();
    };
    show(MainLayer::createLayer(nullptr));
    frames(60);
    auto* menu = dynamic_cast<MainLayer*>(running());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(input.bindings().focus().focused()->getHandlerName(), "clickedPlay");
    // To the help button and through it.
    for (int i = 0; i < 8 && input.bindings().focus().focused()->getHandlerName() != "clickedHelp"; ++i) {
        input.pressKey(i < 4 ? "down" : "right");
        input.releaseKey(i < 4 ? "down" : "right");
        frames(1);
    }
    ASSERT_EQ(input.bindings().focus().focused()->getHandlerName(), "clickedHelp");
    select();
    frames(60);
    EXPECT_EQ(input.bindings().focus().focused()->getHandlerName(), "clickedNext");
    back();
    frames(60);
    EXPECT_EQ(input.bindings().focus().focused()->getHandlerName(), "clickedHelp");

    menu->onClickedLeaderboards(nullptr);
    frames(60);
    ASSERT_NE(running(), menu);
    back();  // the leaderboard's close
    frames(60);
    ASSERT_NE(dynamic_cast<MainLayer*>(running()), nullptr);
    EXPECT_EQ(input.bindings().focus().focused()->getHandlerName(), "clickedLeaderboards");

    store().setIntegerForKey(StoredSettings::kXpLevel, 20);
    PrePlayLayer* screen = PrePlayLayer::createLayer();
    ASSERT_NE(screen, nullptr);
    auto* state = new GameState();
    state->location = 3;
    screen->setGameState(state);
    show(screen);
    frames(60);
    back();
    frames(60);
    ASSERT_NE(dynamic_cast<MapLayer*>(running()), nullptr);
    EXPECT_EQ(focused(), "loc3Menu");
}

} // namespace
