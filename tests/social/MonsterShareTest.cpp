/*
 * Plays through the offer that unlocks the monster truck in return for a Facebook share. Each test
 * opens the pre-play screen, moves to the truck, opens the offer on top of it and then answers as
 * the host would. The offer is a child of the pre-play screen, not a screen of its own, so whether
 * it is open is read from that screen's children. The lasting result is one store key,
 * truck7_unlocked, which a success sets and an error or a plain close leaves alone.
 */
#include <gtest/gtest.h>

#include "shell/GameState.h"
#include "bridges/HostCallbacks.h"
#include "screens/MonsterShareFBLayer.h"
#include "screens/PrePlayLayer.h"
#include "SocialTest.h"
#include "screens/TruckUpgradeLayer.h"

namespace {

// The helpers build on each other: openPrePlayOnTheMonsterTruck() must come first, and openOffer()
// needs its share button to be on show.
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
    // Searches direct children only and returns nullptr when there is no offer, which the tests
    // use as the sign that it has closed.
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
    // Confirms that one tap on nextTruck reached truck 7, the number in the store key checked
    // below. With another truck on show the rest would prove nothing.
    ASSERT_EQ(prePlay->getTruckUpgradeLayer()->getTruck(), 7);
    EXPECT_TRUE(prePlay->getTruckUpgradeLayer()->getFbLayer()->isVisible());

    MonsterShareFBLayer* offer = openOffer(prePlay);
    ASSERT_NE(offer, nullptr);
    EXPECT_FALSE(offer->getMessageLabel()->isVisible());
    tapNamed(offer, "shareFBBtn");
    EXPECT_EQ(callsTo("openShare"), std::vector<std::string>{"String:openShare|String:false|String:false"});
    // Until the host answers the offer says it is at work, and keeps saying so.
    EXPECT_TRUE(offer->isSharing());
    EXPECT_TRUE(offer->getMessageLabel()->isVisible());
    // Copied now, so the text can be compared with a later one once the waiting message has moved
    // on.
    const std::string first = ttfText(offer->getMessageLabel());
    // rfind with position 0 can match only at the very start, so this is a prefix test: 0 means
    // the text begins with "Sharing", npos that it does not.
    EXPECT_EQ(first.rfind("Sharing", 0), 0u) << first;
    stepFrames(20);
    EXPECT_TRUE(offer->getMessageLabel()->isVisible());
    EXPECT_NE(ttfText(offer->getMessageLabel()), first);

    HostCallbacks::fbShareSuccess();
    // Read before settling: the unlock is written within the callback itself and does not wait for
    // the offer to close.
    EXPECT_TRUE(store().getBoolForKey("truck7_unlocked", false));
    settle();
    // After this the offer is gone from the screen, so only prePlay is used from here on.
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
    // Taken before sharing starts, while the label still has its designed colour. The waiting
    // message may be drawn differently, and an error has to bring this colour back.
    const engine::Color3B errorColor = offer->getMessageLabel()->getColor();
    tapNamed(offer, "shareFBBtn");
    EXPECT_TRUE(offer->isSharing());
    HostCallbacks::fbShareError("The share was cancelled.");
    EXPECT_FALSE(offer->isSharing());
    EXPECT_TRUE(offer->getMessageLabel()->isVisible());
    EXPECT_EQ(ttfText(offer->getMessageLabel()), "The share was cancelled.");
    EXPECT_EQ(offer->getMessageLabel()->getColor(), errorColor);
    stepFrames(40);  // the waiting dots do not come back over the message
    EXPECT_EQ(ttfText(offer->getMessageLabel()), "The share was cancelled.");
    // A second error without a new tap on share still replaces the first, so the label follows the
    // answers, not the attempts.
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
    // Marks the instance that belongs to the first offer; the mark must be missing once the second
    // offer is open.
    FacebookX::sharedInstance()->setUserInfo("old-uid", "old name");
    tapNamed(first, "closeBtn");
    settle();

    MonsterShareFBLayer* second = openOffer(prePlay);
    ASSERT_NE(second, nullptr);
    // Fetched again after the second offer opened, since a pointer kept from before could refer to
    // the replaced instance.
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
    // Closing works while the share is still waiting for its answer.
    tapNamed(offer, "closeBtn");
    settle();
    ASSERT_EQ(offerOn(prePlay), nullptr);
    // No offer is left to receive this, so the unlock cannot depend on one being open: a player
    // who closed early still gets the truck.
    HostCallbacks::fbShareSuccess();
    EXPECT_TRUE(store().getBoolForKey("truck7_unlocked", false));
}

} // namespace
