// The desktop's leaderboard client against the real service while its PostgreSQL
// is stopped under it: every score the game submits meanwhile is answered 503 and
// kept in the outbox, through a restart of the game too, and once PostgreSQL is
// back each is counted exactly once.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "DesktopChannel.h"
#include "DesktopServices.h"
#include "EngineTest.h"
#include "HttpLeaderboard.h"
#include "LocalStack.h"
#include "RecordingScreens.h"
#include "bridges/Scoreoid.h"
#include "bridges/online/LeaderboardOutbox.h"
#include "engine/core/MainThreadQueue.h"

namespace {

using namespace std::chrono_literals;

class OnlineFaultsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        screens.registerAll(true);
    }
    void TearDown() override {
        screens.registerAll(false);
        quit();
        EngineTest::TearDown();
    }
    void play(const std::string& url) {
        services = std::make_unique<DesktopServices>(dataDir.path(), url);
        channel = std::make_unique<DesktopChannel>(*services);
        previous = HostChannel::install(channel.get());
    }
    void quit() {
        if (!services) return;
        HostChannel::install(previous);
        channel.reset();
        services.reset();
    }
    std::vector<std::string> settle() {
        screens.events.clear();
        EXPECT_TRUE(services->onlineLeaderboard()->waitUntilIdle(30s));
        engine::MainThreadQueue::shared().drain();
        stepFrames(1);
        return std::move(screens.events);
    }

    std::unique_ptr<DesktopServices> services;
    std::unique_ptr<DesktopChannel> channel;
    HostChannel* previous = nullptr;
    RecordingScreens screens;
};

} // namespace

TEST_F(OnlineFaultsTest, ScoresSubmittedWhilePostgresqlIsDownAreCountedOnceWhenItIsBack) {
    LocalStack stack(RIDGEHAUL_LEADERBOARD_STACK, RIDGEHAUL_BUILD_DIR);
    ASSERT_FALSE(stack.url().empty()) << stack.error() << "\n" << stack.output();
    play(stack.url());
    auto* scoreoid = Scoreoid::sharedInstance();
    scoreoid->createUser("1767225600", "Road Outage", 1000);
    std::vector<std::string> told = settle();
    ASSERT_EQ(told.size(), 1u);
    ASSERT_EQ(told[0].rfind("userCreateSuccess ", 0), 0u) << told[0];
    scoreoid->submitScore("1767225600", "Road Outage", 50, 1050, false);
    settle();
    ASSERT_EQ(services->onlineLeaderboard()->waitingSubmissions(), 0u) << "counted while the database is up";

    ASSERT_TRUE(stack.step("pg-stop"));
    constexpr int kRuns = 8;
    int total = 1050;
    for (int run = 1; run <= kRuns; ++run) {
        total += 10 * run;
        scoreoid->submitScore("1767225600", "Road Outage", 10 * run, total, false);
        settle();
    }
    EXPECT_EQ(services->onlineLeaderboard()->waitingSubmissions(), static_cast<std::size_t>(kRuns));
    // A sign-up during the outage hears why it failed, in the service's 503 words.
    scoreoid->createUser("1767225601", "Latecomer", 0);
    EXPECT_EQ(settle(), (std::vector<std::string>{
                            "userCreateError the leaderboard's database is unavailable; try again later"}));

    // The player quits with the database still down: every score is on disk.
    quit();
    EXPECT_EQ(LeaderboardOutbox(dataDir.file(LeaderboardOutbox::kFile)).size(), static_cast<std::size_t>(kRuns));

    ASSERT_TRUE(stack.step("pg-start"));
    play(stack.url());
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (services->onlineLeaderboard()->waitingSubmissions() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(services->onlineLeaderboard()->waitingSubmissions(), 0u);
    EXPECT_EQ(LeaderboardOutbox(dataDir.file(LeaderboardOutbox::kFile)).size(), 0u);

    // Each counted once: one ledger row a submission, and the total they add up to.
    EXPECT_EQ(stack.query("SELECT count(*) FROM ledger l JOIN users u ON u.id = l.user_id"
                          " WHERE u.name = 'Road Outage'"),
              kRuns + 1);
    EXPECT_EQ(stack.query("SELECT total FROM users WHERE name = 'Road Outage'"), total);
    // A name with a blank goes percent-encoded in the signed path.
    scoreoid->loadUserRank("Road Outage");
    EXPECT_EQ(settle(), (std::vector<std::string>{"userRankLoaded 1|" + std::to_string(total)}));
}
