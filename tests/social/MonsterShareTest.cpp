#include <gtest/gtest.h>

#include "shell/GameState.h"
#include "bridges/HostCallbacks.h"
#include "screens/MonsterShareFBLayer.h"
#include "screens/PrePlayLayer.h"
#include "SocialTest.h"
#include "screens/TruckUpgradeLayer.h"

namespace {

class MonsterShareTest : public SocialTest {
protected:
    // The pre-play screen turned to the monster truck's page (the second), whose panel offers the share.
    PrePlayLayer* openPrePlayOnTheMonsterTruck() {
        PrePlayLayer* prePlay = PrePlayLayer::createLayer();
        if (!prePlay) return nullptr;
        auto* state = new GameState();
        state->location = 1;
        prePlay->setGameState(state);
        show(prePlay);
        settle();
        tapNamed(prePlay, "nextTruck");
        settle();
        return prePlay;
    }
    MonsterShareFBLayer* offerOn(PrePlayLayer* prePlay) {
        for (engine::Node* child : prePlay->getChildren())
            if (auto* offer = dynamic_cast<MonsterShareFBLayer*>(child)) return offer;
        return nullptr;
    }
    MonsterShareFBLayer* openOffer(PrePlayLayer* prePlay) {
        tapNamed(prePlay, "shareBtn");
        settle();
        return offerOn(prePlay);
    }
};

TEST_F(MonsterShareTest, ASuccessfulShareUnlocksTheMonsterTruckInPlace) {
    PrePlayLayer* prePlay = openPrePlayOnTheMonsterTruck();
    ASSERT_NE(prePlay, nullptr);
    ASSERT_EQ(prePlay->getTruckUpgradeLayer()->getTruck(), 7);
    EXPECT_TRUE(prePlay->getTruckUpgradeLayer()->getFbLayer()->isVisible());

    MonsterShareFBLayer* offer = openOffer(prePlay);
    ASSERT_NE(offer, nullptr);
    EXPECT_FALSE(offer->getMessageLabel()->isVisible());
    tapNamed(offer, "shareFBBtn");
    EXPECT_EQ(callsTo("openShare"), std::vector<std::string>{"String:openShare|String:false|String:false"});

    HostCallbacks::fbShareSuccess();
    EXPECT_TRUE(store().getBoolForKey("truck7_unlocked", false));
    settle();
    EXPECT_EQ(offerOn(prePlay), nullptr);
    EXPECT_EQ(running(), prePlay);  // the player never left the screen
    EXPECT_FALSE(prePlay->getTruckUpgradeLayer()->getFbLayer()->isVisible());
    EXPECT_TRUE(prePlay->getTruckUpgradeLayer()->getUpgradeLayer()->isVisible());
    EXPECT_TRUE(prePlay->getPlayButton()->isVisible());
}

TEST_F(MonsterShareTest, TheLatestErrorIsShownAndTheOfferStays) {
    PrePlayLayer* prePlay = openPrePlayOnTheMonsterTruck();
    ASSERT_NE(prePlay, nullptr);
    MonsterShareFBLayer* offer = openOffer(prePlay);
    ASSERT_NE(offer, nullptr);
    HostCallbacks::fbShareError("The share was cancelled.");
    EXPECT_TRUE(offer->getMessageLabel()->isVisible());
    HostCallbacks::fbShareError("No network.");
    EXPECT_EQ(ttfText(offer->getMessageLabel()), "No network.");
    settle();
    EXPECT_EQ(offerOn(prePlay), offer);
    EXPECT_FALSE(store().getBoolForKey("truck7_unlocked", false));

    // Closing changes nothing lasting.
    tapNamed(offer, "closeBtn");
    settle();
    EXPECT_EQ(offerOn(prePlay), nullptr);
    EXPECT_TRUE(prePlay->getTruckUpgradeLayer()->getFbLayer()->isVisible());
}

TEST_F(MonsterShareTest, EachOfferGetsAFreshFacebookInstance) {
    PrePlayLayer* prePlay = openPrePlayOnTheMonsterTruck();
    ASSERT_NE(prePlay, nullptr);
    MonsterShareFBLayer* first = openOffer(prePlay);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(FacebookX::sharedInstance()->getMonsterShareLayer(), static_cast<MonsterShareScreen*>(first));
    FacebookX::sharedInstance()->setUserInfo("old-uid", "old name");
    tapNamed(first, "closeBtn");
    settle();

    MonsterShareFBLayer* second = openOffer(prePlay);
    ASSERT_NE(second, nullptr);
    FacebookX* facebook = FacebookX::sharedInstance();
    EXPECT_EQ(facebook->getUid(), "");  // nothing carried over from the first instance
    EXPECT_EQ(facebook->getMonsterShareLayer(), static_cast<MonsterShareScreen*>(second));
    HostCallbacks::fbShareError("second offer");
    EXPECT_EQ(ttfText(second->getMessageLabel()), "second offer");
}

TEST_F(MonsterShareTest, ASuccessAfterTheOfferClosedStillUnlocks) {
    PrePlayLayer* prePlay = openPrePlayOnTheMonsterTruck();
    ASSERT_NE(prePlay, nullptr);
    MonsterShareFBLayer* offer = openOffer(prePlay);
    ASSERT_NE(offer, nullptr);
    tapNamed(offer, "shareFBBtn");
    tapNamed(offer, "closeBtn");
    settle();
    ASSERT_EQ(offerOn(prePlay), nullptr);
    HostCallbacks::fbShareSuccess();
    EXPECT_TRUE(store().getBoolForKey("truck7_unlocked", false));
}

} // namespace
