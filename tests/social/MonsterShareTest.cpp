/*
 * Plays the monster-truck offer from the pre-play screen: turn to the truck, open the offer, tap
 * share, then let the host answer with success or an error. The offer is a child layer of the
 * pre-play screen and not a screen of its own, so the tests look for it among the children and
 * take null to mean closed. A success ends in the stored flag "truck7_unlocked", which the tests
 * read back as the lasting result.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "shell/GameState.h"
#include "bridges/HostCallbacks.h"
#include "screens/LeaderboardLayer.h"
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
        // The state is filled in and handed over before the screen is shown, so the screen has its
        // location from the first frame.
        state->location = 1;
        prePlay->setGameState(state);
        show(prePlay);
        settle();
        tapNamed(prePlay, "nextTruck");
        settle();
        return prePlay;
    }
    // Looks at direct children only and gives the first offer found, or null. The pointer is good
    // only while the offer is open, so tests ask again after closing it.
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
    // The 7 is the same number as in the "truck7_unlocked" key, so a wrong page would make the
    // checks on that key meaningless.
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
    // A whole line that breathes while it waits, never a cut-off "Sharing..".
    EXPECT_EQ(ttfText(offer->getMessageLabel()), MonsterShareFBLayer::kSharingText);
    // Collects the different opacities over 40 frames, about two thirds of a second. A label that
    // stood still would leave one value in the set, and the check below asks for more.
    std::set<int> strengths;
    for (int i = 0; i < 40; ++i) {
        stepFrames(1);
        strengths.insert(offer->getMessageLabel()->getOpacity());
        EXPECT_EQ(ttfText(offer->getMessageLabel()), MonsterShareFBLayer::kSharingText);
    }
    EXPECT_TRUE(offer->getMessageLabel()->isVisible());
    EXPECT_GT(strengths.size(), 1u) << "it shows it is at work";

    HostCallbacks::fbShareSuccess();
    // The unlock is stored within the callback, before another frame runs. Taking the offer away
    // needs frames, hence the settle before the checks on the screen.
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
    // Read before the tap, as the designed colour that the error must be shown in once the sharing
    // text has gone.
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
    // Comes without a second tap on share: the offer still takes answers when it is no longer
    // sharing.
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
    // Fetched again once the second offer is open, because opening it replaces the instance. A
    // pointer kept from the first offer would not be the one in use.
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
    // No offer is left to take this answer, so the unlock cannot depend on one being open.
    HostCallbacks::fbShareSuccess();
    EXPECT_TRUE(store().getBoolForKey("truck7_unlocked", false));
}

} // namespace

namespace {

// Every text shown under `node`, bitmap and TrueType alike.
void shownTexts(engine::Node* node, std::vector<std::string>& out) {
    // A hidden node ends the walk here, so its children are left out even if they are marked
    // visible themselves.
    if (!node->isVisible()) return;
    if (auto* ttf = dynamic_cast<engine::LabelTTF*>(node)) out.push_back(ttf->getString());
    if (auto* bm = dynamic_cast<engine::LabelBMFont*>(node)) out.push_back(bm->getString());
    for (engine::Node* child : node->getChildren()) shownTexts(child, out);
}

bool namesFacebook(engine::Node* node) {
    std::vector<std::string> texts;
    shownTexts(node, texts);
    for (const std::string& text : texts)
        if (text.find("Facebook") != std::string::npos) return true;
    return false;
}

// A host with a real social network (the phone) names it; one without (the
// desktop) says what its stand-ins do instead, on the leaderboard's sign-in
// and on the monster-truck offer.
TEST_F(MonsterShareTest, TextsNameWhatTheHostReallyDoes) {
    // The order matters: withhold() has no counterpart that gives a service back, so the round
    // with the social network has to come first.
    for (bool social : {true, false}) {
        SCOPED_TRACE(social ? "social network" : "none");
        if (!social) host->withhold(HostService::SocialNetwork);
        LeaderboardLayer* page = LeaderboardLayer::createLayer(nullptr);
        ASSERT_NE(page, nullptr);
        page->setOrigin("Main");
        show(page);
        settle();
        EXPECT_EQ(namesFacebook(page), social);
        if (!social) {
            EXPECT_EQ(ttfText(page->findDescendantByName("loginHint")), LeaderboardLayer::kLocalLoginHint);
        }
        // Clears the leaderboard page away before the pre-play screen is shown. The page pointer
        // must not be used after this, while the host and what it withholds stay as they are.
        engine::Director::shared().reset();

        PrePlayLayer* prePlay = openPrePlayOnTheMonsterTruck();
        ASSERT_NE(prePlay, nullptr);
        MonsterShareFBLayer* offer = openOffer(prePlay);
        ASSERT_NE(offer, nullptr);
        EXPECT_EQ(namesFacebook(offer), social);
        tapNamed(offer, "shareFBBtn");
        EXPECT_EQ(ttfText(offer->getMessageLabel()),
                  social ? MonsterShareFBLayer::kSharingText : MonsterShareFBLayer::kUnlockingText);
        engine::Director::shared().reset();
    }
}

} // namespace
