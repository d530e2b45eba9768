/*
 * Runs the game's Scoreoid calls through the desktop channel to a fake HTTP service in the same
 * process, and compares the strings the screens recorded. A test makes its calls, uses settle() to
 * wait for the worker and deliver its answers on this thread, then checks both what the screens
 * heard and what the service holds. stop() followed by start() plays a quit and relaunch: services
 * and channel are rebuilt over the same data folder, so what was on disk carries over while the
 * fake keeps its state.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "DesktopChannel.h"
#include "DesktopServices.h"
#include "EngineTest.h"
#include "FakeLeaderboardService.h"
#include "HttpLeaderboard.h"
#include "RecordingScreens.h"
#include "bridges/Scoreoid.h"
#include "bridges/online/LeaderboardOutbox.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"

namespace {

using namespace std::chrono_literals;

// The desktop host's services pointed at a service on loopback, the game's
// Scoreoid calls going through the same channel as in the program.
class HttpLeaderboardTest : public EngineTest {
protected:
    // The screens register last and TearDown undoes these steps in reverse.
    void SetUp() override {
        EngineTest::SetUp();
        start(service.url());
        screens.registerAll(true);
    }
    void TearDown() override {
        screens.registerAll(false);
        stop();
        EngineTest::TearDown();
    }
    // Services come first because the channel keeps a reference to them. Pair each call with a
    // stop(): a second start() would overwrite `previous` with the test's own channel. An empty
    // url leaves the address to the leaderboard file in the data folder.
    void start(const std::string& url) {
        services = std::make_unique<DesktopServices>(dataDir.path(), url);
        channel = std::make_unique<DesktopChannel>(*services);
        previous = HostChannel::install(channel.get());
    }
    void stop() {
        // The old channel goes back in before this one is destroyed, so no game call can reach a
        // dead object; the channel then goes before the services it refers to.
        HostChannel::install(previous);
        channel.reset();
        services.reset();
    }
    // Frames until the worker has sent everything and its answers have been handed over.
    std::vector<std::string> settle() {
        // Drops whatever was recorded earlier, so the result holds only what this wait delivers.
        screens.events.clear();
        HttpLeaderboard* online = services->onlineLeaderboard();
        EXPECT_TRUE(online->waitUntilIdle(20s));
        // An idle worker has only queued its answers; the screens hear them once the queue is
        // drained on this thread.
        engine::MainThreadQueue::shared().drain();
        stepFrames(1);
        std::vector<std::string> told = std::move(screens.events);
        // A moved-from vector has no guaranteed content, so it is emptied explicitly for the next
        // check.
        screens.events.clear();
        return told;
    }
    // Frames (with time passing) until `done` or `limit`.
    template <class Done>
    bool within(std::chrono::milliseconds limit, Done done) {
        // The condition is tested before the clock, so one that already holds succeeds without a
        // frame, and one that comes true in the last round still counts.
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(20ms);
            engine::MainThreadQueue::shared().drain();
            stepFrames(1);
        }
        return true;
    }

    // Declared first and so destroyed last, after any client that still points at it.
    FakeLeaderboardService service;
    std::unique_ptr<DesktopServices> services;
    std::unique_ptr<DesktopChannel> channel;
    HostChannel* previous = nullptr;
    RecordingScreens screens;
};

} // namespace

TEST_F(HttpLeaderboardTest, SignsUpAndSeesItsRankBesideOtherPlayers) {
    service.seed("Dusty", 900);
    service.seed("Cy", 100);
    ASSERT_NE(services->onlineLeaderboard(), nullptr);
    auto* scoreoid = Scoreoid::sharedInstance();

    // The answer's 3 is the user id, as the two seeded players took 1 and 2. The sign-up after the
    // deletion below gets 4: a freed id is not given out again.
    scoreoid->createUser("1767225600", "Ace", 300);
    EXPECT_TRUE(screens.events.empty()) << "never inside the call";
    EXPECT_EQ(settle(), (std::vector<std::string>{"userCreateSuccess 3|Ace|300"}));
    EXPECT_EQ(service.users().at("ace").deviceId, "1767225600") << "the game's own id goes as the device id";

    // Differs from the seeded "Dusty" only in case, which is enough to be taken, as the service
    // keys its users by lower-case name.
    scoreoid->createUser("1767225600", "dusty", 5);
    EXPECT_EQ(settle(), (std::vector<std::string>{"userCreateError That name is taken."}));

    // Two requests wait together here; their answers must come back in the order of the calls.
    // Ace's 300 lies between 900 and 100, hence rank 2.
    scoreoid->loadUserRank("Ace");
    scoreoid->loadLeaderboard();
    EXPECT_EQ(settle(), (std::vector<std::string>{"userRankLoaded 2|300", "leaderboardLoaded"}));
    EXPECT_EQ(service.refusedSignatures(), 0);
    ASSERT_TRUE(screens.lastRows[2].isLoaded());
    EXPECT_EQ(screens.lastRows[0].username, "Dusty");
    EXPECT_EQ(screens.lastRows[1].username, "Ace");
    EXPECT_EQ(screens.lastRows[2].username, "Cy");
    EXPECT_FALSE(screens.lastRows[3].isLoaded());

    // Gained 700 on top of 300 makes the total of 1000, which passes Dusty's 900 and moves Ace to
    // rank 1.
    scoreoid->submitScore("1767225600", "Ace", 700, 1000, false);
    settle();
    EXPECT_EQ(service.users().at("ace").score, 1000);
    scoreoid->loadUserRank("Ace");
    EXPECT_EQ(settle(), (std::vector<std::string>{"userRankLoaded 1|1000"}));

    scoreoid->deleteUser("1767225600", "Ace");
    EXPECT_EQ(settle(), (std::vector<std::string>{"userDeleteSuccess"}));
    EXPECT_EQ(service.users().count("ace"), 0u);
    EXPECT_EQ(service.refusedSignatures(), 0);
    service.setUnavailable(true);
    scoreoid->createUser("1767225600", "Ace", 5);
    ASSERT_EQ(settle(), (std::vector<std::string>{"userCreateError the leaderboard store is unavailable"}));
    service.setUnavailable(false);
    scoreoid->createUser("1767225600", "Ace", 5);
    ASSERT_EQ(settle(), (std::vector<std::string>{"userCreateSuccess 4|Ace|5"}));
    // A delete the service could not carry out must reach the player as an error and leave the
    // account in place.
    service.setUnavailable(true);
    scoreoid->deleteUser("1767225600", "Ace");
    EXPECT_EQ(settle(), (std::vector<std::string>{"userDeleteError the leaderboard store is unavailable"}));
    EXPECT_EQ(service.users().count("ace"), 1u);
}

// A name signed up on the local board (or with an account file that is gone) has no
// account here to sign with: signing out forgets it, so the player can sign up again.
TEST_F(HttpLeaderboardTest, SigningOutANameWithoutAnAccountHereForgetsIt) {
    service.seed("Ace", 500);
    engine::LogCapture log;
    // The service does have an Ace, but this computer holds no account for that name, so the rank
    // comes back as 0|0 and not as the other player's.
    Scoreoid::sharedInstance()->loadUserRank("Ace");
    EXPECT_EQ(settle(), (std::vector<std::string>{"userRankLoaded 0|0"}));
    Scoreoid::sharedInstance()->deleteUser("1767225600", "Ace");
    EXPECT_EQ(settle(), (std::vector<std::string>{"userDeleteSuccess"}));
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "Ace is forgotten on this computer"));
    EXPECT_EQ(service.users().count("ace"), 1u) << "another's account is not touched";
}

TEST_F(HttpLeaderboardTest, ScoresWaitWhileTheServiceIsAwayAndCountOnceWhenItIsBack) {
    auto* scoreoid = Scoreoid::sharedInstance();
    scoreoid->createUser("1767225600", "Ace", 100);
    ASSERT_EQ(settle(), (std::vector<std::string>{"userCreateSuccess 1|Ace|100"}));

    service.setUnavailable(true);
    // The totals follow on from the sign-up score: 100 + 10 = 110, + 20 = 130, + 30 = 160.
    scoreoid->submitScore("1767225600", "Ace", 10, 110, true);
    scoreoid->submitScore("1767225600", "Ace", 20, 130, false);
    scoreoid->submitScore("1767225600", "Ace", 30, 160, false);
    settle();
    // Only one attempt is certain, since the client need not try the later scores once the first
    // has failed.
    EXPECT_GE(service.submissionRequests(), 1);
    EXPECT_EQ(service.countedSubmissions(), 0);
    EXPECT_EQ(services->onlineLeaderboard()->waitingSubmissions(), 3u);

    // The game quits with the service still away; the scores are on disk.
    stop();
    // Read through a second outbox object, which is sound only because stop() has already
    // destroyed the client using the same file.
    EXPECT_EQ(LeaderboardOutbox(dataDir.file(LeaderboardOutbox::kFile)).size(), 3u);
    service.setUnavailable(false);
    start(service.url());
    // Nothing is submitted after the restart, so the client has to start sending the leftovers by
    // itself.
    ASSERT_TRUE(within(20s, [&] { return services->onlineLeaderboard()->waitingSubmissions() == 0; }));
    EXPECT_EQ(service.countedSubmissions(), 3);
    EXPECT_EQ(service.users().at("ace").score, 160);
    EXPECT_EQ(LeaderboardOutbox(dataDir.file(LeaderboardOutbox::kFile)).size(), 0u);
}

TEST_F(HttpLeaderboardTest, ARetryAfterALostAnswerCountsOnce) {
    auto* scoreoid = Scoreoid::sharedInstance();
    scoreoid->createUser("1767225600", "Ace", 100);
    ASSERT_EQ(settle().size(), 1u);
    // The service took the score but the game never heard: it sends the same id again.
    stop();
    {
        // The same entry twice plays the first send and its retry. The block closes this outbox
        // before start() opens the file, and the account from the sign-up above is still on disk
        // to sign both.
        LeaderboardOutbox outbox(dataDir.file(LeaderboardOutbox::kFile));
        outbox.add({"0123456789abcdef0123456789abcdef", "Ace", 50, 150, true});
        outbox.add({"0123456789abcdef0123456789abcdef", "Ace", 50, 150, true});
    }
    start(service.url());
    ASSERT_TRUE(within(20s, [&] { return services->onlineLeaderboard()->waitingSubmissions() == 0; }));
    // Two requests arrive but one ledger entry results, so the score is 100 + 50 = 150 and not
    // 200.
    EXPECT_EQ(service.submissionRequests(), 2);
    EXPECT_EQ(service.countedSubmissions(), 1);
    EXPECT_EQ(service.users().at("ace").score, 150);
}

TEST_F(HttpLeaderboardTest, NoServiceAnsweringLeavesSignUpWithAMessageAndScoresWaiting) {
    // Nothing listens on a port the fake gave up.
    std::string away;
    {
        FakeLeaderboardService gone;
        away = gone.url();
    }
    stop();
    start(away);
    auto* scoreoid = Scoreoid::sharedInstance();
    scoreoid->createUser("1767225600", "Ace", 100);
    EXPECT_EQ(settle(), (std::vector<std::string>{
                            "userCreateError The leaderboard cannot be reached right now. Please try again later."}));
    scoreoid->loadLeaderboard();
    EXPECT_TRUE(settle().empty()) << "the screen keeps what it shows";
}

TEST_F(HttpLeaderboardTest, TheAddressComesFromTheLeaderboardFileAndABadOneKeepsTheLocalBoard) {
    // SetUp started with an explicit address; the file is consulted only by services made with an
    // empty one.
    stop();
    {
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // start() reads it.
        std::ofstream(dataDir.file(DesktopServices::kLeaderboardFile)) << "{\"url\":\"" << service.url() << "\"}";
    }
    start("");
    EXPECT_NE(services->onlineLeaderboard(), nullptr);
    stop();

    engine::LogCapture log;
    {
        std::ofstream(dataDir.file(DesktopServices::kLeaderboardFile)) << R"({"url":"file:///etc/passwd"})";
    }
    start("");
    // A null online leaderboard means the local board is in use.
    EXPECT_EQ(services->onlineLeaderboard(), nullptr);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "is not an http or https address"));
    // The local board works and keeps the file's address as it was written.
    Scoreoid::sharedInstance()->createUser("1", "Ace", 5);
    stepFrames(1);
    std::ifstream in(dataDir.file(DesktopServices::kLeaderboardFile));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(R"("url":"file:///etc/passwd")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("name":"Ace")"), std::string::npos) << text;
}
