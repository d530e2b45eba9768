/*
 * Follows the newsletter page from the map to the unlocked fifth location. Tests open it by
 * tapping location 5, type an address as a player would, and answer through HostCallbacks in place
 * of the service. A success sets the newsletter_email flag and leads to the pre-play screen, and
 * from then on the map skips the page; an error only shows its text. The page listens to the
 * shared Newsletter object while it is up and must be gone from it after leaving.
 */
#include <gtest/gtest.h>

#include "shell/GameState.h"
#include "bridges/HostCallbacks.h"
#include "screens/MainLayer.h"
#include "screens/MapLayer.h"
#include "screens/NewsletterLayer.h"
#include "screens/PrePlayLayer.h"
#include "SocialTest.h"
#include "engine/core/Log.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/LabelTTF.h"

namespace {

class NewsletterTest : public SocialTest {
protected:
    // The page as the map opens it: the player picks location 5 before subscribing.
    NewsletterLayer* openFromMap() {
        show(MapLayer::createLayer());
        settle();
        tapNamed(running(), "loc5Menu");
        settle();
        return dynamic_cast<NewsletterLayer*>(running());
    }
    // Types through the focused box, so the tap has to come first: insertText is not told which
    // box to use. A failed ASSERT here ends only this helper, and the calling test runs on.
    void subscribeWith(NewsletterLayer* page, const std::string& address) {
        engine::EditBox* box = page->getEmailBox();
        ASSERT_NE(box, nullptr);
        tap(box);  // the keyboard focus, as a player's finger gives it
        ASSERT_TRUE(box->isFocused());
        // Starts from an empty box, so the address is all it holds; for an empty address nothing
        // is typed and the button meets an empty box.
        box->setText("");
        if (!address.empty()) engine::EditBox::insertText(address);
        tapNamed(page, "subscribeBtn");
    }
};

TEST_F(NewsletterTest, TheMapOpensThePageWithAnEmptyAddressBox) {
    NewsletterLayer* page = openFromMap();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getOrigin(), "MapLayer");
    engine::EditBox* box = page->getEmailBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getText(), "");
    EXPECT_EQ(box->getMaxLength(), 50);
    EXPECT_EQ(box->getFontColor(), (engine::Color3B{0, 0, 0}));
    EXPECT_EQ(box->getDelegate(), static_cast<engine::EditBoxDelegate*>(page));
    EXPECT_EQ(Newsletter::sharedInstance()->getListener(), static_cast<NewsletterListener*>(page));
}

// The address field says what it wants while empty and draws in the shipped
// font from the first frame: no font is looked for and missed.
TEST_F(NewsletterTest, TheAddressFieldHasItsHintAndTheShippedFont) {
    std::vector<std::string> missed;
    // Collects log lines about anything not found while the map and then the page are built, so a
    // miss on the way to the page counts as well.
    const int sink = engine::addLogSink([&](const std::string& line) {
        if (line.find("not found") != std::string::npos) missed.push_back(line);
    });
    NewsletterLayer* page = openFromMap();
    // Must happen before the first assertion, which could return early: the sink refers to the
    // local `missed` and would outlive it.
    engine::removeLogSink(sink);
    ASSERT_NE(page, nullptr);
    engine::EditBox* box = page->getEmailBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(missed, std::vector<std::string>{});
    EXPECT_EQ(box->getPlaceHolder(), "Your e-mail address");
    EXPECT_TRUE(box->getPlaceholderLabel()->isVisible());
    EXPECT_EQ(box->getPlaceholderLabel()->getString(), "Your e-mail address");
    for (engine::LabelTTF* label : {box->getTextLabel(), box->getPlaceholderLabel()}) {
        EXPECT_EQ(label->getFontName(), "fonts/arial.ttf");
        // Only the end of the path is compared, because the part before it depends on where the
        // resources lie.
        EXPECT_TRUE(label->getResolvedFontPath().ends_with("fonts/arial.ttf")) << label->getResolvedFontPath();
    }
    tap(box);
    ASSERT_TRUE(box->isFocused());
    EXPECT_TRUE(box->getCaret()->isVisible());
}

// A single space is sent on as it is, giving "String: ", and no format is checked either. Judging
// the address is left to the service.
TEST_F(NewsletterTest, OnlyAnEmptyAddressIsRefusedHere) {
    struct Case {
        const char* typed;
        const char* error;
        std::vector<std::string> sent;
    } cases[] = {{"", "Please enter your email address", {}},
                 {" ", "", {"String: "}},
                 {"sam@example.org", "", {"String:sam@example.org"}}};
    for (const Case& c : cases) {
        // Every case starts over from the map. This works because no case receives a success
        // answer, so location 5 keeps leading to this page.
        NewsletterLayer* page = openFromMap();
        ASSERT_NE(page, nullptr);
        // Dropped after the page is open, so that only calls made by subscribing are compared.
        host->clear();
        subscribeWith(page, c.typed);
        EXPECT_EQ(ttfText(page->getErrorLabel()), c.error) << '"' << c.typed << '"';
        EXPECT_EQ(callsTo("subscribeEmail"), c.sent) << '"' << c.typed << '"';
    }
}

TEST_F(NewsletterTest, AServiceErrorIsShownAndThePageStays) {
    NewsletterLayer* page = openFromMap();
    ASSERT_NE(page, nullptr);
    subscribeWith(page, "sam@");
    // The service's own wording is expected on the label, unchanged.
    HostCallbacks::newsletterEmailError("That address does not look right.");
    settle();
    EXPECT_EQ(running(), page);
    EXPECT_EQ(ttfText(page->getErrorLabel()), "That address does not look right.");
    EXPECT_FALSE(store().getBoolForKey("newsletter_email", false));
}

TEST_F(NewsletterTest, ASubscriptionOpensTheFifthLocationForGood) {
    NewsletterLayer* page = openFromMap();
    ASSERT_NE(page, nullptr);
    subscribeWith(page, "sam@example.org");
    HostCallbacks::newsletterEmailSuccess("Thanks!");
    // Checked before settling: the flag is stored as soon as the answer comes, so it does not
    // depend on the change of screen being completed.
    EXPECT_TRUE(store().getBoolForKey("newsletter_email", false));
    settle();
    // Straight to the pre-play screen of location 5, not back to the map.
    auto* prePlay = dynamic_cast<PrePlayLayer*>(running());
    ASSERT_NE(prePlay, nullptr);
    ASSERT_NE(prePlay->getGameState(), nullptr);
    EXPECT_EQ(prePlay->getGameState()->location, 5);
    // The page removes itself as listener when it leaves through a success too, not only through
    // its close button.
    EXPECT_EQ(Newsletter::sharedInstance()->getListener(), nullptr);

    // From now on the map leads to location 5 directly.
    show(MapLayer::createLayer());
    settle();
    tapNamed(running(), "loc5Menu");
    settle();
    EXPECT_NE(dynamic_cast<PrePlayLayer*>(running()), nullptr);
}

TEST_F(NewsletterTest, CloseLeadsWhereThePageWasOpenedFrom) {
    struct Case {
        const char* origin;
        bool toMap;
    } cases[] = {{"MapLayer", true}, {"MAPLAYER", true}, {"Main", false}};
    // These pages are created directly, because opening from the map would fix the origin to
    // "MapLayer". Upper case still leads to the map, so the comparison ignores case.
    for (const Case& c : cases) {
        NewsletterLayer* page = NewsletterLayer::createLayer();
        ASSERT_NE(page, nullptr);
        page->setOrigin(c.origin);
        show(page);
        settle();
        tapNamed(page, "closeBtn");
        settle();
        EXPECT_EQ(dynamic_cast<MapLayer*>(running()) != nullptr, c.toMap) << c.origin;
        EXPECT_EQ(dynamic_cast<MainLayer*>(running()) != nullptr, !c.toMap) << c.origin;
    }
    // Late answers go to nobody once the page has left.
    HostCallbacks::newsletterEmailSuccess("late");
    HostCallbacks::newsletterEmailError("late");
    // With no page listening, even a success leaves the flag unset, so location 5 stays closed.
    EXPECT_TRUE(store().getBoolForKey("newsletter_email", false) == false);
}

} // namespace
