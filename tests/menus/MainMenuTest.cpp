#include <gtest/gtest.h>

#include "HelpLayer.h"
#include "LeaderboardLayer.h"
#include "MainLayer.h"
#include "MapLayer.h"
#include "MenuTest.h"
#include "engine/audio/AudioEngine.h"
#include "engine/ui/MenuItem.h"

namespace {

class MainMenuTest : public MenuTest {};

TEST_F(MainMenuTest, PlayGoesToTheMap) {
    show(MainLayer::createLayer());
    settle();
    tapNamed(running(), "playBtn");
    settle();
    EXPECT_NE(dynamic_cast<MapLayer*>(running()), nullptr);
}

TEST_F(MainMenuTest, MusicStartsOnceAndOnlyWhenSwitchedOn) {
    show(MainLayer::createLayer());
    EXPECT_TRUE(engine::AudioEngine::shared().isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(engine::AudioEngine::shared().getBackgroundMusicVolume(), 0.5f);
    audio().clearCalls();
    // Coming back to the menu does not restart it.
    show(MainLayer::createLayer());
    for (const std::string& call : audio().calls()) EXPECT_EQ(call.find("playBackgroundMusic"), std::string::npos) << call;

    engine::AudioEngine::shared().stopBackgroundMusic();
    store().setBoolForKey("backgroundMusic", false);
    show(MainLayer::createLayer());
    EXPECT_FALSE(engine::AudioEngine::shared().isBackgroundMusicPlaying());
}

TEST_F(MainMenuTest, TheLeaderboardExitComesBackToTheMainMenu) {
    show(MainLayer::createLayer());
    settle();
    tapNamed(running(), "leaderboardsBtn");
    settle();
    auto* page = dynamic_cast<LeaderboardLayer*>(running());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getOrigin(), "Main");
    tapNamed(page, "closeBtn");
    settle();
    EXPECT_NE(dynamic_cast<MainLayer*>(running()), nullptr);
}

class HelpTest : public MenuTest {
protected:
    HelpLayer* openHelp() {
        show(MainLayer::createLayer());
        settle();
        tapNamed(running(), "helpBtn");
        settle();
        return dynamic_cast<HelpLayer*>(running()->findDescendantByName("helpPanel")->getParent()->getParent());
    }
};

TEST_F(HelpTest, PrevOnTheFirstPageKeepsThePreviousButtonHidden) {
    HelpLayer* help = openHelp();
    ASSERT_NE(help, nullptr);
    EXPECT_FALSE(help->getPrevButton()->isVisible());
    help->onClickedPrev(nullptr);
    EXPECT_EQ(help->getStep(), 1);
    EXPECT_FALSE(help->getPrevButton()->isVisible());
    EXPECT_EQ(help->getAnimationManager()->getRunningTimelineName(), "Step 1");
}

TEST_F(HelpTest, NextWalksTheSixPagesAndClosesOnTheLast) {
    HelpLayer* help = openHelp();
    ASSERT_NE(help, nullptr);
    engine::Node* pages = help->findDescendantByName("helpPages");
    for (int page = 2; page <= 6; ++page) {
        tapNamed(help, "nextBtn");
        settle(20);
        EXPECT_EQ(help->getStep(), page);
        EXPECT_TRUE(help->getPrevButton()->isVisible());
        for (int i = 1; i <= 6; ++i)
            EXPECT_EQ(pages->findDescendantByName("helpPage" + std::to_string(i))->isVisible(), i == page) << page;
    }
    tapNamed(help, "nextBtn");
    settle();
    EXPECT_EQ(running()->findDescendantByName("helpPanel"), nullptr);
}

TEST_F(HelpTest, ButtonsWaitForTheEnteringTimeline) {
    show(MainLayer::createLayer());
    settle();
    tapNamed(running(), "helpBtn");
    stepFrames(1);
    auto* help = dynamic_cast<HelpLayer*>(running()->findDescendantByName("helpPanel")->getParent()->getParent());
    ASSERT_NE(help, nullptr);
    tapNamed(help, "nextBtn");
    EXPECT_EQ(help->getStep(), 1);
    // The menu under the overlay hears nothing either.
    tapNamed(running(), "playBtn");
    settle();
    EXPECT_NE(dynamic_cast<MainLayer*>(running()), nullptr);
    tapNamed(help, "nextBtn");
    EXPECT_EQ(help->getStep(), 2);
}

} // namespace
