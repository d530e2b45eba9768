/*
 * Plays the host's part by calling the static HostCallbacks entry points directly, then checks
 * what reached the recording screens, the log and the settings store. The fixture registers one
 * recorder for the Scoreoid, Newsletter and FacebookX answers, so an answer leaves an event line
 * whose text and order can be compared. The singletons can outlive a single test, so registrations
 * are undone in tear-down. Where a value must be durable, a second store reads the settings file
 * back from disk.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "RecordingScreens.h"
#include "bridges/FacebookInfoListener.h"
#include "bridges/FacebookX.h"
#include "bridges/HostCallbacks.h"
#include "bridges/MonsterShareScreen.h"
#include "bridges/Newsletter.h"
#include "bridges/NewsletterListener.h"
#include "bridges/Scoreoid.h"
#include "bridges/ScoreoidListener.h"
#include "engine/core/Log.h"
#include "engine/io/SettingsStore.h"

namespace {

class HostCallbacksTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        screens.registerAll(true);
    }
    // The recorder is a member of the fixture and dies with it, so the singletons must drop their
    // pointers to it here, or a later answer could call a destroyed object.
    void TearDown() override {
        Scoreoid::sharedInstance()->setListener(nullptr);
        Newsletter::sharedInstance()->setListener(nullptr);
        FacebookX::destroyInstance();
        EngineTest::TearDown();
    }
    // Clears the same registrations as TearDown, but in the middle of a test. TearDown then does
    // it again, so clearing twice has to be harmless.
    void unregisterAll() {
        Scoreoid::sharedInstance()->setListener(nullptr);
        Newsletter::sharedInstance()->setListener(nullptr);
        FacebookX::destroyInstance();
    }
    // Opens a separate store on the same file, so only a value that was written to disk is seen.
    // The fallback -999 differs from every expected balance, which tells a missing key from a
    // stored 0.
    int storedCoins() {
        engine::SettingsStore reopened;
        reopened.open(dataDir.file(engine::SettingsStore::kFileName));
        return reopened.getIntegerForKey("coins", -999);
    }

    RecordingScreens screens;
};

LeaderboardInfo row(int rank, const std::string& name, int score, int loaded = 1) {
    LeaderboardInfo info;
    info.rank = rank;
    info.username = name;
    info.score = score;
    info.loaded = loaded;
    return info;
}

} // namespace

TEST_F(HostCallbacksTest, AddCoinsAddsAnyAmountAndFlushes) {
    struct Case {
        int start;
        int amount;
        int expected;
    };
    // A balance never goes below zero, and a negative one from a damaged file comes back to zero.
    for (Case c : {Case{100, 25, 125}, Case{100, 0, 100}, Case{100, -30, 70}, Case{10, -30, 0},
                   Case{INT_MAX - 5, 100, INT_MAX}, Case{INT_MAX, INT_MAX, INT_MAX}, Case{INT_MIN + 5, -100, 0},
                   Case{-50, 80, 30}}) {
        SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.amount));
        auto& store = engine::SettingsStore::shared();
        // The start value is flushed first, so the file is known to hold it. If addCoins then
        // changed only the memory, 100 plus 25 would still read back from disk as 100.
        store.setIntegerForKey("coins", c.start);
        store.flush();
        engine::LogCapture log;
        HostCallbacks::addCoins(c.amount);
        EXPECT_EQ(log.lines(), std::vector<std::string>{"adding coins " + std::to_string(c.amount)});
        // The limits apply to the sum, not to the starting balance: -50 plus 80 gives 30, not 80.
        // A sum too large for an int, such as INT_MAX - 5 plus 100, stops at INT_MAX and does not
        // wrap round to a negative balance.
        EXPECT_EQ(store.getIntegerForKey("coins", 0), c.expected);
        EXPECT_EQ(storedCoins(), c.expected) << "flushed before returning";
    }
}

TEST_F(HostCallbacksTest, AddCoinsWithZeroOnAFreshStoreStillWritesTheKey) {
    HostCallbacks::addCoins(0);
    // A missing key would come back as -999, so 0 shows that the key itself was written although
    // the balance did not change.
    EXPECT_EQ(storedCoins(), 0);
}

TEST_F(HostCallbacksTest, ShareSuccessUnlocksTheMonsterTruckThenClosesTheOffer) {
    engine::LogCapture log;
    HostCallbacks::fbShareSuccess();
    // The event text carries the order: the screen has to find the truck already unlocked when it
    // is told to close.
    EXPECT_EQ(screens.events, std::vector<std::string>{"closeShareOffer after unlock"});
    EXPECT_EQ(log.lines(), std::vector<std::string>{"facebook share success"});
}

TEST_F(HostCallbacksTest, ShareSuccessWithNoOfferStillUnlocksTruckSeven) {
    FacebookX::destroyInstance();  // the offer has closed
    // With the old FacebookX gone there is no offer screen to tell, so the unlock must not depend
    // on one. It still has to reach the file.
    HostCallbacks::fbShareSuccess();
    engine::SettingsStore reopened;
    reopened.open(dataDir.file(engine::SettingsStore::kFileName));
    EXPECT_TRUE(reopened.getBoolForKey("truck7_unlocked", false));
    EXPECT_TRUE(screens.events.empty());
}

TEST_F(HostCallbacksTest, ShareErrorShowsTheMessageAsItComes) {
    // The empty message is a case of its own: it is still passed to the screen and not taken to
    // mean that there was no error.
    for (std::string message : {std::string("Network unavailable"), std::string()}) {
        screens.events.clear();
        engine::LogCapture log;
        HostCallbacks::fbShareError(message);
        EXPECT_EQ(screens.events, std::vector<std::string>{"showShareMessage " + message});
        EXPECT_EQ(log.lines(), std::vector<std::string>{"facebook share error"});
    }
    // Checked by key and not by value: a failed share must not even write false.
    EXPECT_FALSE(engine::SettingsStore::shared().hasKey("truck7_unlocked"));
}

TEST_F(HostCallbacksTest, UserInfoIsStoredBeforeTheScreenIsTold) {
    engine::LogCapture log;
    HostCallbacks::fbUserInfoSuccess("10001", "Dusty Rhodes");
    EXPECT_EQ(screens.events, std::vector<std::string>{"userInfoLoaded 10001|Dusty Rhodes"});
    EXPECT_EQ(log.lines(), std::vector<std::string>{"loaded user info"});
}

TEST_F(HostCallbacksTest, DestroyingFacebookForgetsUserInfoAndTheOffer) {
    HostCallbacks::fbUserInfoSuccess("10001", "Dusty");
    FacebookX* old = FacebookX::sharedInstance();
    // A plain delete, without destroyInstance, must also make the next sharedInstance call build a
    // new object. That object may land at the same address, so the test compares its fields and
    // not the pointers.
    delete old;
    FacebookX* fresh = FacebookX::sharedInstance();
    EXPECT_EQ(fresh->getUid(), "");
    EXPECT_EQ(fresh->getUsername(), "");
    EXPECT_EQ(fresh->getMonsterShareLayer(), nullptr);
    EXPECT_EQ(fresh->getUserInfoLayer(), nullptr);
}

TEST_F(HostCallbacksTest, ScoreoidAndNewsletterAnswersReachTheirListenersInOrder) {
    HostCallbacks::scoreoidUserCreateSuccess("true", "Dusty", 340);
    HostCallbacks::scoreoidUserCreateError("Username taken");
    HostCallbacks::scoreoidUserDeleteSuccess();
    HostCallbacks::scoreoidUserDeleteError("No such user");
    // Zero rank and score, like the empty email error below, still count as an answer and must
    // produce an event.
    HostCallbacks::scoreoidUserRankLoaded(0, 0);
    HostCallbacks::scoreoidUserRankLoaded(17, 1200);
    HostCallbacks::newsletterEmailSuccess("Thanks!");
    HostCallbacks::newsletterEmailError("");
    EXPECT_EQ(screens.events, (std::vector<std::string>{
                                  "userCreateSuccess true|Dusty|340",
                                  "userCreateError Username taken",
                                  "userDeleteSuccess",
                                  "userDeleteError No such user",
                                  "userRankLoaded 0|0",
                                  "userRankLoaded 17|1200",
                                  "emailSuccess Thanks!",
                                  "emailError ",
                              }));
}

TEST_F(HostCallbacksTest, LeaderboardRowsFillABlockOfTen) {
    struct Case {
        int given;
        int loadedRows;
    };
    // The listener gets a block of fixed size whatever the host sends. Three rows leave places 3
    // to 9 blank, and of twelve rows the last two are dropped.
    for (Case c : {Case{0, 0}, Case{3, 3}, Case{10, 10}, Case{12, 10}}) {
        SCOPED_TRACE(c.given);
        std::vector<LeaderboardInfo> rows;
        for (int i = 0; i < c.given; ++i) rows.push_back(row(i + 1, "p" + std::to_string(i), 1000 - i));
        screens.events.clear();
        HostCallbacks::scoreoidLeaderboardLoaded(rows);
        // An ASSERT, because without the event lastRows could still hold the previous case's block
        // and the row checks below would prove nothing.
        ASSERT_EQ(screens.events, std::vector<std::string>{"leaderboardLoaded"});
        for (int i = 0; i < LeaderboardInfo::kRowsPerBlock; ++i) {
            const LeaderboardInfo& r = screens.lastRows[static_cast<std::size_t>(i)];
            if (i < c.loadedRows) {
                EXPECT_EQ(r.rank, i + 1);
                EXPECT_EQ(r.username, "p" + std::to_string(i));
                EXPECT_EQ(r.score, 1000 - i);
                EXPECT_TRUE(r.isLoaded());
            } else {
                EXPECT_EQ(r.rank, 0);
                EXPECT_EQ(r.username, "");
                EXPECT_EQ(r.score, 0);
                EXPECT_EQ(r.loaded, 0);
            }
        }
    }
}

TEST_F(HostCallbacksTest, ARowMarkedNotLoadedIsPassedOnAsItIs) {
    // Being in the list does not make a row loaded: its own loaded value of 0 has to survive the
    // copy into the block.
    HostCallbacks::scoreoidLeaderboardLoaded(std::vector<LeaderboardInfo>{row(1, "Ghost", 500, 0)});
    EXPECT_EQ(screens.lastRows[0].username, "Ghost");
    EXPECT_FALSE(screens.lastRows[0].isLoaded());
}

TEST_F(HostCallbacksTest, AnswersWithNoListenerGoToNobody) {
    unregisterAll();
    // One known key is set so that the final look at the whole key list shows whether an answer
    // added another. addCoins and fbShareSuccess are not called here, as they write to the store
    // even with no listener.
    engine::SettingsStore::shared().setIntegerForKey("coins", 5);
    HostCallbacks::scoreoidUserCreateSuccess("true", "Dusty", 1);
    HostCallbacks::scoreoidUserCreateError("x");
    HostCallbacks::scoreoidUserDeleteSuccess();
    HostCallbacks::scoreoidUserDeleteError("x");
    HostCallbacks::scoreoidUserRankLoaded(1, 2);
    HostCallbacks::scoreoidLeaderboardLoaded(std::vector<LeaderboardInfo>{row(1, "a", 1)});
    HostCallbacks::newsletterEmailSuccess("x");
    HostCallbacks::newsletterEmailError("x");
    HostCallbacks::fbUserInfoSuccess("1", "a");
    HostCallbacks::fbShareError("x");
    EXPECT_TRUE(screens.events.empty());
    // Only the settings-store work of an answer is done.
    auto keys = engine::SettingsStore::shared().keys();
    EXPECT_EQ(keys, std::vector<std::string>{"coins"});
}

TEST_F(HostCallbacksTest, ANewRegistrationReplacesTheOldOne) {
    RecordingScreens other;
    // Scoreoid holds one listener at a time, so the first recorder must hear nothing from here on.
    Scoreoid::sharedInstance()->setListener(&other);
    HostCallbacks::scoreoidUserDeleteSuccess();
    EXPECT_TRUE(screens.events.empty());
    EXPECT_EQ(other.events, std::vector<std::string>{"userDeleteSuccess"});
}
