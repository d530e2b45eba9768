/*
 * Plays the leaderboard page as a player would, with a recording host on the other side. A test
 * prepares the settings store, opens the page, taps buttons by name, then gives the host's answer
 * through HostCallbacks and checks the panel, the labels, the store and the recorded calls. The
 * stored user name has to be written before the page is created, because it decides which panel
 * comes up first. Panel and screen changes take frames, so these must be run before the result is
 * checked.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cctype>
#include <functional>
#include <vector>

#include "bridges/HostCallbacks.h"
#include "screens/ConfirmLayer.h"
#include "screens/LeaderboardLayer.h"
#include "screens/MainLayer.h"
#include "screens/MapLayer.h"
#include "SocialTest.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/Utf8.h"

namespace {

class LeaderboardTest : public SocialTest {
protected:
    // The origin is set before the page is shown, and the page has had its frames when it is
    // returned. A failed creation gives null, so a test asserts on the result first.
    LeaderboardLayer* open(const std::string& origin = "Main") {
        LeaderboardLayer* page = LeaderboardLayer::createLayer();
        if (!page) return nullptr;
        page->setOrigin(origin);
        show(page);
        settle();
        return page;
    }
    // The panel on show, named after the state whose timeline shows it.
    std::string state(LeaderboardLayer* page) {
        settle(20);
        std::string shown;
        for (const char* panel : {"Login", "Username", "Scores"}) {
            // "Login" becomes "loginPanel": first letter in lower case, then the rest, then the
            // suffix. A node named otherwise would read as not shown.
            std::string name = std::string(1, static_cast<char>(std::tolower(panel[0]))) + (panel + 1) + "Panel";
            engine::Node* node = page->findDescendantByName(name);
            // Two panels visible at once read "Login+Scores" and none reads as an empty string, so
            // either fails a comparison with a single state name.
            if (node && node->isVisible()) shown += (shown.empty() ? "" : "+") + std::string(panel);
        }
        return shown;
    }
    // Writes the store directly, with no call to the host, so it has to come before open(). The id
    // differs from the 1800000000 expected for a new user, which lets a test tell a fresh id from
    // this one.
    void signUp(const std::string& name, int score) {
        store().setStringForKey("scoreoid_username", name);
        store().setStringForKey("scoreoid_id", "1700000000");
        store().setIntegerForKey("scoreoid_score", score);
    }
    // The name and score shown at `place` (1-10).
    std::pair<std::string, std::string> place(LeaderboardLayer* page, int place) {
        // Each table numbers its places from 1 and keeps the score ten tags above the name. Place
        // 7 is on the second table, with its name at tag 2 and its score at tag 12.
        engine::Layer* table = place <= 5 ? page->getScores1() : page->getScores2();
        int tag = place <= 5 ? place : place - 5;
        return {anyText(table->getChildByTag(tag)), anyText(table->getChildByTag(tag + 10))};
    }
    static LeaderboardRows rows(std::initializer_list<std::pair<int, LeaderboardInfo>> filled) {
        LeaderboardRows block;
        for (const auto& [i, row] : filled) block[static_cast<std::size_t>(i)] = row;
        return block;
    }
};

TEST_F(LeaderboardTest, AnyStoredNameCountsAsSignedUp) {
    // Only the empty name leads to sign-up. A single space is a name too and reaches the host
    // untrimmed, as "String: ".
    struct Case {
        const char* stored;
        const char* state;
    } cases[] = {{"", "Login"}, {" ", "Scores"}, {"Dusty", "Scores"}};
    for (const Case& c : cases) {
        store().setStringForKey("scoreoid_username", c.stored);
        // Forgets the calls of the case before; otherwise "Dusty" would also find the rank request
        // made for " ".
        host->clear();
        LeaderboardLayer* page = LeaderboardLayer::createLayer();
        ASSERT_NE(page, nullptr);
        show(page);
        // state() runs the frames in which the page makes its requests, so this check has to stay
        // ahead of the two on the calls.
        EXPECT_EQ(state(page), c.state) << '"' << c.stored << '"';
        // The rank and the table are asked for once the Scores panel is in.
        std::vector<std::string> expected;
        if (std::string(c.state) == "Scores") expected = {std::string("String:") + c.stored};
        EXPECT_EQ(callsTo("loadUserRank"), expected) << '"' << c.stored << '"';
        EXPECT_EQ(callsTo("loadLeaderboard").size(), expected.size());
    }
}

TEST_F(LeaderboardTest, RankAndScoreAreShownWithSeparators) {
    signUp("Dusty", 10);
    LeaderboardLayer* page = open();
    ASSERT_NE(page, nullptr);
    // A rank below 1 means no rank: the label shows a dash and the score goes blank, even though
    // 99 came with it.
    struct Case {
        int rank, score;
        const char* rankText;
        const char* scoreText;
    } cases[] = {{1, 500, "#1", "500"},
                 {12345, 1234567, "#12,345", "1,234,567"},
                 {0, 99, "-", ""},
                 {-3, 99, "-", ""}};
    // One page takes all four answers in turn, so the dash cases also show that "1,234,567" is
    // cleared and not left standing.
    for (const Case& c : cases) {
        HostCallbacks::scoreoidUserRankLoaded(c.rank, c.score);
        EXPECT_EQ(text(page->getRankLabel()), c.rankText) << c.rank;
        EXPECT_EQ(text(page->getScoreLabel()), c.scoreText) << c.rank;
    }
}

TEST_F(LeaderboardTest, RowsGoToTheirPlacesAndEmptyRowsKeepTheDesign) {
    signUp("Dusty", 10);
    LeaderboardLayer* page = open();
    ASSERT_NE(page, nullptr);
    std::vector<std::pair<std::string, std::string>> designed;
    // Read before any answer arrives, while the labels still hold their designed texts. Place p is
    // kept at index p - 1.
    for (int p = 1; p <= 10; ++p) designed.push_back(place(page, p));

    // Three loaded rows fill places 1-3 only; a row whose `loaded` is not 1 is not shown.
    HostCallbacks::scoreoidLeaderboardLoaded(rows({{0, {1, "Ann", 9000, 1}},
                                                   {1, {2, "Bo", 1234, 1}},
                                                   {2, {3, "Cy", 7, 1}},
                                                   {3, {4, "Ghost", 5, 2}}}));
    EXPECT_EQ(place(page, 1), std::make_pair(std::string("Ann"), std::string("9,000")));
    EXPECT_EQ(place(page, 2), std::make_pair(std::string("Bo"), std::string("1,234")));
    EXPECT_EQ(place(page, 3), std::make_pair(std::string("Cy"), std::string("7")));
    for (int p = 4; p <= 10; ++p) EXPECT_EQ(place(page, p), designed[static_cast<std::size_t>(p - 1)]) << p;

    // Rows 5 and 9 land on the second table's first and last place.
    HostCallbacks::scoreoidLeaderboardLoaded(rows({{5, {6, "Sixth", 60, 1}}, {9, {10, "Tenth", 1000, 1}}}));
    // Read by plain tags and not through place(), so the layout that helper counts on is checked
    // too. Row 5 is place 6, hence name tag 1 and score tag 11.
    EXPECT_EQ(anyText(page->getScores2()->getChildByTag(1)), "Sixth");
    EXPECT_EQ(anyText(page->getScores2()->getChildByTag(11)), "60");
    EXPECT_EQ(anyText(page->getScores2()->getChildByTag(5)), "Tenth");
    EXPECT_EQ(anyText(page->getScores2()->getChildByTag(15)), "1,000");
}

TEST_F(LeaderboardTest, BackLeadsWhereThePageWasOpenedFrom) {
    struct Case {
        const char* origin;
        bool toMap;
    } cases[] = {{"Main", false}, {"MapLayer", true}, {"maplayer", true}, {"", false}};
    for (const Case& c : cases) {
        LeaderboardLayer* page = open(c.origin);
        ASSERT_NE(page, nullptr);
        tapNamed(page, "closeBtn");
        settle();
        // Both screens are checked because one check could pass on a page that never left: for
        // "Main", the page itself is no MapLayer either, and only the second check would notice.
        EXPECT_EQ(dynamic_cast<MapLayer*>(running()) != nullptr, c.toMap) << c.origin;
        EXPECT_EQ(dynamic_cast<MainLayer*>(running()) != nullptr, !c.toMap) << c.origin;
    }
}

TEST_F(LeaderboardTest, TheMapOpensThePageAndItsBackReturnsThere) {
    show(MapLayer::createLayer());
    settle();
    tapNamed(running(), "leaderboardsBtn");
    settle();
    auto* page = dynamic_cast<LeaderboardLayer*>(running());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getOrigin(), "MapLayer");
    tapNamed(page, "closeBtn");
    settle();
    EXPECT_NE(dynamic_cast<MapLayer*>(running()), nullptr);
}

TEST_F(LeaderboardTest, SigningUpWithTheFacebookName) {
    store().setIntegerForKey("xp", 321);
    LeaderboardLayer* page = open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(state(page), "Login");

    tapNamed(page, "loginBtn");
    // The request's own name is its first argument, so it is part of the expected text, unlike
    // createUser below. callsTo also finds calls to a method called "Bridge" by that first
    // argument.
    EXPECT_EQ(callsTo("loadUserInfo"), std::vector<std::string>{"String:loadUserInfo|String:false|String:false"});
    HostCallbacks::fbUserInfoSuccess("10001", "Dusty Rhodes");
    EXPECT_EQ(state(page), "Username");
    engine::EditBox* box = page->getNameBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getText(), "Dusty Rhodes");
    // The hint says what goes in the field once the offered name is cleared.
    EXPECT_EQ(box->getPlaceHolder(), "Your name");
    EXPECT_EQ(box->getMaxLength(), 25);
    EXPECT_EQ(box->getFontColor(), (engine::Color3B{0, 0, 0}));
    EXPECT_EQ(box->getReturnType(), engine::EditBox::ReturnType::Done);
    EXPECT_EQ(box->getDelegate(), static_cast<engine::EditBoxDelegate*>(page));
    settle();

    // The player may change the offered name before confirming it.
    box->setText("Dusty");
    tapNamed(page, "usernameBtn");
    EXPECT_EQ(callsTo("createUser"), std::vector<std::string>{"String:1800000000|String:Dusty|int:321"});
    // The id is stored as soon as the request is sent, ahead of the answer. The name and the score
    // wait for the success.
    EXPECT_EQ(store().getStringForKey("scoreoid_id", ""), "1800000000");

    HostCallbacks::scoreoidUserCreateSuccess("1800000000", "Dusty", 321);
    EXPECT_EQ(store().getStringForKey("scoreoid_username", ""), "Dusty");
    EXPECT_EQ(store().getIntegerForKey("scoreoid_score", -1), 321);
    EXPECT_EQ(state(page), "Scores");
    settle();
    EXPECT_EQ(callsTo("loadUserRank"), std::vector<std::string>{"String:Dusty"});
}

// Host text of any size is cut before any label or the store sees it: names at
// 25 characters, messages at 200, never inside a character; a long name
// shrinks to fit its place. A megabyte name costs no more memory than a short one.
TEST_F(LeaderboardTest, HostTextOfAnySizeIsCutBeforeItIsShown) {
    const std::string megabyte(1 << 20, 'W');
    // Compared without printing a megabyte when they differ.
    auto same = [](const std::string& shown, const std::string& expected) {
        return shown == expected ? ::testing::AssertionSuccess()
                                 : ::testing::AssertionFailure() << shown.size() << " bytes shown, " << expected.size()
                                                                 << " expected";
    };
    std::string accents;  // "é" is two bytes
    // Makes 600,000 bytes. A cut at 25 characters leaves 50 bytes, while a cut at 25 bytes would
    // split the thirteenth character.
    for (int i = 0; i < 300000; ++i) accents += "\xC3\xA9";
    std::string accents25;
    for (int i = 0; i < 25; ++i) accents25 += "\xC3\xA9";

    LeaderboardLayer* page = open();
    ASSERT_NE(page, nullptr);
    tapNamed(page, "loginBtn");
    HostCallbacks::fbUserInfoSuccess(megabyte, megabyte);
    ASSERT_NE(page->getNameBox(), nullptr);
    EXPECT_TRUE(same(page->getNameBox()->getText(), std::string(25, 'W')));
    EXPECT_EQ(engine::utf8::length(FacebookX::sharedInstance()->getUsername()), 25u);
    EXPECT_EQ(FacebookX::sharedInstance()->getUid().size(), 200u);
    HostCallbacks::scoreoidUserCreateError(megabyte);
    EXPECT_TRUE(same(page->getErrorLabel()->getString(), std::string(200, 'W')));
    HostCallbacks::scoreoidUserCreateSuccess(megabyte, accents, 5);
    EXPECT_TRUE(same(store().getStringForKey("scoreoid_username", ""), accents25));
    settle();

    HostCallbacks::scoreoidLeaderboardLoaded(rows({{0, {1, megabyte, 9000, 1}},
                                                   {1, {2, accents, 800, 1}},
                                                   {2, {3, "Cy", 7, 1}}}));
    EXPECT_TRUE(same(place(page, 1).first, std::string(25, 'W')));
    EXPECT_TRUE(same(place(page, 2).first, accents25));
    EXPECT_EQ(place(page, 3).first, "Cy");
    engine::Node* wide = page->getScores1()->getChildByTag(1);
    // The width on screen is the label's own width times its scale; the half unit allows for
    // rounding.
    EXPECT_LE(wide->getContentSize().width * wide->getScaleX(), LeaderboardLayer::kNameRoom + 0.5f);
    // Shows that the name was too wide at full size, so the check above did not pass without any
    // shrinking.
    EXPECT_LT(wide->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(page->getScores1()->getChildByTag(3)->getScaleX(), 1.0f);
    // A shorter name in the same place later is shown at the designed size again.
    HostCallbacks::scoreoidLeaderboardLoaded(rows({{0, {1, "Ann", 9000, 1}}}));
    EXPECT_FLOAT_EQ(wide->getScaleX(), 1.0f);

    rusage usage{};
    ASSERT_EQ(getrusage(RUSAGE_SELF, &usage), 0);
    // ru_maxrss is the highest mark of the whole process, in KiB on Linux, and never falls, so
    // tests run earlier in the same process count towards it. The limit of 204,800 KiB is 200 MiB.
    EXPECT_LT(usage.ru_maxrss, 200L * 1024) << "peak resident memory in KiB";
}

TEST_F(LeaderboardTest, ASignUpErrorIsShownAsItComesAndThePageWaits) {
    LeaderboardLayer* page = open();
    ASSERT_NE(page, nullptr);
    tapNamed(page, "loginBtn");
    HostCallbacks::fbUserInfoSuccess("10001", "Dusty");
    settle();
    tapNamed(page, "usernameBtn");
    HostCallbacks::scoreoidUserCreateError("Name taken: <Dusty>");
    EXPECT_EQ(ttfText(page->getErrorLabel()), "Name taken: <Dusty>");
    // The panel stays for another try, and since no name is stored a later visit starts at Login
    // again.
    EXPECT_EQ(state(page), "Username");
    EXPECT_EQ(store().getStringForKey("scoreoid_username", ""), "");
}

TEST_F(LeaderboardTest, UnlinkingForgetsTheUserSoTheNextSignUpIsAFirst) {
    signUp("Dusty", 250);
    // Has to be scripted before the unlink is confirmed, as this text becomes the first argument
    // of deleteUser.
    host->answer("com/quillory/ridgehaul2/OpenudidXBridge", "Bridge", "device-77");
    LeaderboardLayer* page = open();
    ASSERT_NE(page, nullptr);
    // Planted so that its going can be seen: it must outlast Stay and be cleared by the confirmed
    // unlink.
    page->getErrorLabel()->setString("old error");

    tapNamed(page, "unlinkBtn");
    // Nothing goes to the service until the player says yes; Stay keeps everything.
    ASSERT_NE(ConfirmLayer::showingOver(page), nullptr);
    EXPECT_TRUE(callsTo("deleteUser").empty());
    tapNamed(ConfirmLayer::showingOver(page), ConfirmLayer::kCancelHandler);
    EXPECT_EQ(ConfirmLayer::showingOver(page), nullptr);
    EXPECT_TRUE(callsTo("deleteUser").empty());
    EXPECT_EQ(ttfText(page->getErrorLabel()), "old error");
    tapNamed(page, "unlinkBtn");
    ASSERT_NE(ConfirmLayer::showingOver(page), nullptr);
    tapNamed(ConfirmLayer::showingOver(page), ConfirmLayer::kConfirmHandler);
    EXPECT_EQ(ConfirmLayer::showingOver(page), nullptr);
    EXPECT_EQ(ttfText(page->getErrorLabel()), "");
    EXPECT_EQ(callsTo("deleteUser"), std::vector<std::string>{"String:device-77|String:Dusty"});

    // A failed delete changes nothing: the user stays signed up and the "offline" text is not
    // shown on the page.
    HostCallbacks::scoreoidUserDeleteError("offline");
    EXPECT_EQ(state(page), "Scores");
    EXPECT_EQ(ttfText(page->getErrorLabel()), "");
    EXPECT_EQ(store().getStringForKey("scoreoid_username", ""), "Dusty");

    HostCallbacks::scoreoidUserDeleteSuccess();
    EXPECT_EQ(state(page), "Login");
    // The "?" default tells an empty text from a missing key, so this holds only if the name was
    // overwritten with empty text and not removed.
    EXPECT_EQ(store().getStringForKey("scoreoid_username", "?"), "");
    EXPECT_EQ(store().getStringForKey("scoreoid_id", "?"), "");
    // Below 1: the results screen marks the next submission as the first one.
    EXPECT_EQ(store().getIntegerForKey("scoreoid_score", -1), 0);
    EXPECT_EQ(Scoreoid::sharedInstance()->getUserId(), "1800000000");  // a fresh id for the next sign-up
}

// The host answers when it answers: one that comes while the page is already
// leaving keeps what it says (a sign-up or an unlink did happen at the service)
// but shows no other panel, and the page still leaves.
TEST_F(LeaderboardTest, AnAnswerWhileLeavingDoesNotKeepThePage) {
    struct Case {
        const char* what;
        bool signedUp;
        std::vector<const char*> taps;  // before Close
        std::function<void()> answer;
        const char* storedName;
    };
    const Case cases[] = {
        {"Facebook user info", false, {"loginBtn"}, [] { HostCallbacks::fbUserInfoSuccess("10001", "Dusty"); }, ""},
        {"user created", false, {"loginBtn", "usernameBtn"},
         [] { HostCallbacks::scoreoidUserCreateSuccess("1800000000", "Dusty", 40); }, "Dusty"},
        {"user deleted", true, {"unlinkBtn", ConfirmLayer::kConfirmHandler},
         [] { HostCallbacks::scoreoidUserDeleteSuccess(); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one store, so the name is blanked first: a case that starts with
        // loginBtn needs the Login panel.
        store().setStringForKey("scoreoid_username", "");
        if (c.signedUp) signUp("Dusty", 40);
        LeaderboardLayer* page = open("MapLayer");
        ASSERT_NE(page, nullptr);
        for (const char* button : c.taps) {
            tapNamed(page, button);
            settle(2);
            // The name box comes with the Facebook answer.
            if (std::string(button) == "loginBtn" && c.taps.size() > 1) {
                HostCallbacks::fbUserInfoSuccess("10001", "Dusty");
                settle();
            }
        }
        tapNamed(page, "closeBtn");
        // Five frames start the leaving but do not finish it. Should the change of screen become
        // shorter, the assert below stops the test instead of letting it check the wrong moment.
        stepFrames(5);
        ASSERT_EQ(running(), page) << "left before the answer came";
        c.answer();
        settle();
        EXPECT_NE(dynamic_cast<MapLayer*>(running()), nullptr);
        EXPECT_EQ(store().getStringForKey("scoreoid_username", "?"), c.storedName);
    }
}

TEST_F(LeaderboardTest, AnswersAfterThePageHasLeftReachNobody) {
    LeaderboardLayer* page = open();
    ASSERT_NE(page, nullptr);
    tapNamed(page, "loginBtn");
    EXPECT_EQ(Scoreoid::sharedInstance()->getListener(), static_cast<ScoreoidListener*>(page));
    tapNamed(page, "closeBtn");
    settle();
    ASSERT_NE(dynamic_cast<MainLayer*>(running()), nullptr);
    EXPECT_EQ(Scoreoid::sharedInstance()->getListener(), nullptr);
    EXPECT_EQ(FacebookX::sharedInstance()->getUserInfoLayer(), nullptr);

    // Under the address sanitizer a delivery to the freed page would stop the test here.
    HostCallbacks::fbUserInfoSuccess("1", "Late");
    HostCallbacks::scoreoidUserCreateSuccess("1", "Late", 5);
    HostCallbacks::scoreoidUserRankLoaded(1, 5);
    HostCallbacks::scoreoidLeaderboardLoaded(rows({{0, {1, "Late", 5, 1}}}));
    // The page is what stores a created user, so with no listener the late name is dropped, unlike
    // an answer that comes while the page is still leaving.
    EXPECT_EQ(store().getStringForKey("scoreoid_username", ""), "");
}

} // namespace
