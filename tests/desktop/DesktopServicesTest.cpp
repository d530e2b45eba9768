#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bridges/CQVideoPlayer.h"
#include "DesktopChannel.h"
#include "DesktopServices.h"
#include "EngineTest.h"
#include "bridges/FacebookX.h"
#include "LocalLeaderboard.h"
#include "bridges/Newsletter.h"
#include "bridges/NotificationX.h"
#include "bridges/OpenudidX.h"
#include "bridges/PlayhavenX.h"
#include "RecordingScreens.h"
#include "bridges/Scoreoid.h"
#include "bridges/UrbanAirshipX.h"
#include "bridges/UrlX.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"

namespace {

class DesktopServicesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        services = std::make_unique<DesktopServices>(dataDir.path());
        // Built on the services, so they must exist first; TearDown destroys the two in the
        // opposite order.
        channel = std::make_unique<DesktopChannel>(*services);
        // Install takes a raw pointer and hands back the channel it replaced, which TearDown needs
        // to put back.
        previous = HostChannel::install(channel.get());
        screens.registerAll(true);
    }
    void TearDown() override {
        screens.registerAll(false);
        // The bridge holds the user name and uid it was last given; dropping it keeps them from
        // showing up in the next test.
        FacebookX::destroyInstance();
        // Has to come before the resets: the installed pointer does not own the channel and would
        // otherwise be left pointing at a destroyed one.
        HostChannel::install(previous);
        channel.reset();
        services.reset();
        EngineTest::TearDown();
    }
    // Runs one frame and hands back what the screens were told in it.
    std::vector<std::string> nextFrame() {
        // Events from before this frame are dropped, so a test that cares about them must look at
        // screens.events before calling.
        screens.events.clear();
        stepFrames(1);
        std::vector<std::string> told = std::move(screens.events);
        // A moved-from vector has no promised contents, so it is emptied explicitly before the
        // next frame adds to it.
        screens.events.clear();
        return told;
    }

    std::unique_ptr<DesktopServices> services;
    std::unique_ptr<DesktopChannel> channel;
    // Not owned: whatever was installed before this fixture, only held for putting back.
    HostChannel* previous = nullptr;
    RecordingScreens screens;
};

// A file that is missing or cannot be opened reads as an empty string, so a comparison fails with
// a message instead of a crash.
std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST_F(DesktopServicesTest, LeaderboardAnswersOnALaterFrameAndRanksByScore) {
    auto* scoreoid = Scoreoid::sharedInstance();
    // Sign-ups are out of score order on purpose: 300, 900 and 600 must come out as ranks 3, 1 and
    // 2.
    scoreoid->createUser("100", "Ace", 300);
    scoreoid->createUser("101", "Dusty", 900);
    scoreoid->createUser("102", "Cy", 600);
    EXPECT_TRUE(screens.events.empty()) << "never inside the call";
    EXPECT_EQ(nextFrame(), (std::vector<std::string>{"userCreateSuccess 100|Ace|300", "userCreateSuccess 101|Dusty|900",
                                                     "userCreateSuccess 102|Cy|600"}));

    // Both questions go into the same frame, and the answers must keep the order of the calls.
    scoreoid->loadUserRank("Ace");
    scoreoid->loadLeaderboard();
    EXPECT_TRUE(screens.events.empty());
    EXPECT_EQ(nextFrame(), (std::vector<std::string>{"userRankLoaded 3|300", "leaderboardLoaded"}));
    // Slots past the last player still exist but are not loaded: with three players, rows[3] is
    // the first such slot.
    const LeaderboardRows& rows = screens.lastRows;
    EXPECT_EQ(rows[0].username, "Dusty");
    EXPECT_EQ(rows[0].rank, 1);
    EXPECT_EQ(rows[1].username, "Cy");
    EXPECT_EQ(rows[2].username, "Ace");
    EXPECT_EQ(rows[2].score, 300);
    EXPECT_TRUE(rows[2].isLoaded());
    EXPECT_FALSE(rows[3].isLoaded());

    // A submitted total moves the player up.
    scoreoid->submitScore("100", "Ace", 700, 1000, false);
    // Whatever the submit reports is dropped here, so the next list holds the rank answer alone.
    nextFrame();
    scoreoid->loadUserRank("Ace");
    // The board ranks by the total, 1000, which passes Dusty's 900; ranking by the 700 would have
    // left Ace second.
    EXPECT_EQ(nextFrame(), std::vector<std::string>{"userRankLoaded 1|1000"});

    scoreoid->deleteUser(std::string("device"), "Dusty");
    scoreoid->loadUserRank("Dusty");
    // The delete has taken effect by the time the rank is answered. A player who is not on the
    // board is no error here but gets rank 0 and score 0.
    EXPECT_EQ(nextFrame(), (std::vector<std::string>{"userDeleteSuccess", "userRankLoaded 0|0"}));
}

TEST_F(DesktopServicesTest, LeaderboardRefusesTakenAndEmptyNamesAndUnknownDeletes) {
    auto* scoreoid = Scoreoid::sharedInstance();
    scoreoid->createUser("1", "Dusty", 10);
    // Differs from the first name only in case, and that already counts as taken.
    scoreoid->createUser("2", "dUSTY", 20);
    // Spaces alone count as no name at all.
    scoreoid->createUser("3", "   ", 20);
    scoreoid->deleteUser(std::nullopt, "Nobody");
    EXPECT_EQ(nextFrame(), (std::vector<std::string>{"userCreateSuccess 1|Dusty|10",
                                                     "userCreateError That user name is already taken.",
                                                     "userCreateError Please enter a user name.",
                                                     "userDeleteError No such user."}));
}

TEST_F(DesktopServicesTest, ASignUpIsAnsweredWithTheNameAsKept) {
    auto* scoreoid = Scoreoid::sharedInstance();
    scoreoid->createUser("1", "  Dusty ", 10);
    EXPECT_EQ(nextFrame(), std::vector<std::string>{"userCreateSuccess 1|Dusty|10"});
    // The name the game stores finds the player again.
    scoreoid->loadUserRank("Dusty");
    EXPECT_EQ(nextFrame(), std::vector<std::string>{"userRankLoaded 1|10"});
}

TEST_F(DesktopServicesTest, LeaderboardKeepsOnlyTheTopTenAndSurvivesARestart) {
    // Scores run from 10 to 120, so p12 leads and the tenth place goes to p3 with 30; p2 and p1
    // fall outside the top.
    for (int i = 1; i <= 12; ++i)
        Scoreoid::sharedInstance()->createUser(std::to_string(i), "p" + std::to_string(i), i * 10);
    nextFrame();

    // Opened while the services are still alive, so the sign-ups must already be in the file and
    // not wait for a shutdown.
    LocalLeaderboard reopened(dataDir.file(DesktopServices::kLeaderboardFile));
    // The limit of ten applies to the list handed out, not to what is stored.
    EXPECT_EQ(reopened.size(), 12u);
    std::vector<LeaderboardInfo> top = reopened.top();
    ASSERT_EQ(top.size(), 10u);
    EXPECT_EQ(top.front().username, "p12");
    EXPECT_EQ(top.back().username, "p3");
    EXPECT_EQ(top.back().rank, 10);
}

TEST_F(DesktopServicesTest, TiedScoresShareARank) {
    LocalLeaderboard board(dataDir.file("tied.json"));
    board.createUser("1", "A", 50);
    board.createUser("2", "B", 80);
    board.createUser("3", "C", 50);
    EXPECT_EQ(board.rankOf("B"), 1);
    // A rank is one more than the number of players with a higher score: only B's 80 beats 50, so
    // A and C are both second.
    EXPECT_EQ(board.rankOf("A"), 2);
    EXPECT_EQ(board.rankOf("C"), 2);
    std::vector<LeaderboardInfo> top = board.top();
    EXPECT_EQ(top[1].username, "A") << "the earlier sign-up is listed first";
}

// Each damaged file is kept under a name of its own: a second one never writes
// over the first.
TEST_F(DesktopServicesTest, DamagedLeaderboardFilesAreEachKeptAsideAndTheBoardStartsEmpty) {
    const std::string path = dataDir.file("damaged.json");
    // Two kinds of damage: JSON cut off in the middle, and well-formed JSON whose users value is
    // not a list.
    const std::string damage[] = {"{\"users\": [ {\"id\": 1", "{\"users\": 7}"};
    for (const std::string& bytes : damage) {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the board opens it.
        std::ofstream(path) << bytes;
        // A new capture in each round, made before the board because the complaint comes from its
        // constructor; the count is then 1 both times.
        engine::LogCapture log;
        LocalLeaderboard board(path);
        EXPECT_EQ(board.size(), 0u);
        EXPECT_EQ(log.count("damaged"), 1u);
    }
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir.path()))
        if (entry.path().filename().string().starts_with("damaged.json.corrupt"))
            kept.push_back(*engine::FileUtils::readFile(entry.path().string()));
    // Directory order is unspecified, hence the sort. The texts first differ after "users": where
    // 7 sorts before [, so damage[1] is expected first.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{damage[1], damage[0]}));
}

TEST_F(DesktopServicesTest, ShareSucceedsAfterAShortDelay) {
    FacebookX::sharedInstance()->openShare();
    EXPECT_TRUE(nextFrame().empty()) << "not on the very next frame";
    // The reward waits for the answer; asking to share does not unlock anything yet.
    EXPECT_FALSE(engine::SettingsStore::shared().hasKey("truck7_unlocked"));
    screens.events.clear();
    // Turns the delay into frames at 60 a second. The cast drops any fraction and the two extra
    // frames make up for it: a delay of 1.5 s would step 92 frames.
    stepFrames(static_cast<int>(DesktopServices::kShareDelay * 60) + 2);
    EXPECT_EQ(screens.events, std::vector<std::string>{"closeShareOffer after unlock"});
    EXPECT_TRUE(engine::SettingsStore::shared().getBoolForKey("truck7_unlocked", false));
}

TEST_F(DesktopServicesTest, UserInfoIsTheSystemUser) {
    FacebookX::sharedInstance()->loadUserInfo();
    EXPECT_TRUE(screens.events.empty());
    std::vector<std::string> events = nextFrame();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(FacebookX::sharedInstance()->getUsername(), DesktopServices::systemUserName());
    EXPECT_FALSE(DesktopServices::systemUserName().empty());
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(FacebookX::sharedInstance()->getUid().rfind("desktop-", 0), 0u);
}

TEST_F(DesktopServicesTest, NewsletterAcceptsUsualAddressesOnly) {
    Newsletter::sharedInstance()->subscribeEmail("driver@example.org");
    Newsletter::sharedInstance()->subscribeEmail("not an address");
    EXPECT_TRUE(screens.events.empty());
    EXPECT_EQ(nextFrame(), (std::vector<std::string>{"emailSuccess Thanks for signing up!",
                                                     "emailError Please enter a valid email address."}));
}

TEST(EmailShapeTest, UsualAddressesPassOthersDoNot) {
    struct Case {
        const char* address;
        bool valid;
    };
    // The refused addresses cover a missing part, a second @, a space or line break, a leading or
    // doubled dot, a domain label that starts with a hyphen or holds an underscore, and a last
    // label that is too short or made of digits.
    for (Case c : {Case{"driver@example.org", true}, Case{"first.last+tag@mail.example.co.uk", true},
                   Case{"o'brien@example.ie", true}, Case{"x@a-b.io", true}, Case{"", false}, Case{"plain", false},
                   Case{"@example.org", false}, Case{"driver@", false}, Case{"driver@example", false},
                   Case{"a@b@example.org", false}, Case{"dri ver@example.org", false},
                   Case{".driver@example.org", false}, Case{"dri..ver@example.org", false},
                   Case{"driver@-example.org", false}, Case{"driver@example..org", false},
                   Case{"driver@example.o", false}, Case{"driver@example.123", false},
                   Case{"driver@exa_mple.org", false}, Case{"driver\n@example.org", false}}) {
        EXPECT_EQ(DesktopServices::looksLikeEmailAddress(c.address), c.valid) << '"' << c.address << '"';
    }
    // The part before the @ has 70 characters, past the 64 that the mail standards allow.
    EXPECT_FALSE(DesktopServices::looksLikeEmailAddress(std::string(70, 'a') + "@example.org"));
}

TEST_F(DesktopServicesTest, OpenUrlStartsTheOpenerWithTheAddressAsOneArgumentAndNoShell) {
    std::string out = dataDir.file("opener-args.txt");
    std::string marker = dataDir.file("pwned");
    ::setenv("RIDGEHAUL_OPENER_OUT", out.c_str(), 1);
    // The fixture script finds its output file through the environment variable, which a child
    // process inherits, so that is set before anything is opened.
    services->setUrlOpener(std::string(RIDGEHAUL_TEST_FIXTURES) + "/record-args.sh");
    const std::string url = "https://example.org/a b?c=1&d=$(touch " + marker + ");e=`id`|f";
    // Spaces are not valid in an address: that one is refused. The rest goes as it is.
    const std::string tricky = "https://example.org/?c=1&d=$(touch%20" + marker + ");e=`id`|f>g";

    UrlX::openUrl(tricky);
    // Without this wait, an opener wrongly started inside the call might not have written its file
    // yet, and the next check would pass by luck.
    services->waitForOpeners();
    EXPECT_FALSE(engine::FileUtils::fileExists(out)) << "not started inside the call";
    stepFrames(1);
    // The opener is a separate process; its file is complete only once it has ended.
    services->waitForOpeners();
    EXPECT_EQ(readAll(out), tricky + "\n") << "exactly one argument, unchanged";
    EXPECT_FALSE(engine::FileUtils::fileExists(marker)) << "no shell ran the address";

    // Removes the first run's output, so a file found below could only come from the refused
    // address.
    std::remove(out.c_str());
    engine::LogCapture log;
    UrlX::openUrl(url);
    stepFrames(1);
    services->waitForOpeners();
    EXPECT_FALSE(engine::FileUtils::fileExists(out));
    EXPECT_EQ(log.count("only plain http and https addresses"), 1u);
    ::unsetenv("RIDGEHAUL_OPENER_OUT");
}

// What the browser prints does not reach the game's terminal.
TEST_F(DesktopServicesTest, TheOpenersOutputGoesNowhere) {
    std::string out = dataDir.file("opener-args.txt");
    std::string terminal = dataDir.file("terminal.txt");
    ::setenv("RIDGEHAUL_OPENER_OUT", out.c_str(), 1);
    services->setUrlOpener(std::string(RIDGEHAUL_TEST_FIXTURES) + "/noisy-opener.sh");
    std::fflush(stdout);
    std::fflush(stderr);
    // Copies of the real output and error descriptors, needed to undo the redirection below.
    const int savedOut = ::dup(1), savedErr = ::dup(2);
    const int file = ::open(terminal.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    ::dup2(file, 1);
    ::dup2(file, 2);
    UrlX::openUrl("https://example.org/ridgehaul");
    stepFrames(1);
    // The opener must finish while the redirection is in place, or its late output would miss the
    // file being checked.
    services->waitForOpeners();
    ::dup2(savedOut, 1);
    ::dup2(savedErr, 2);
    ::close(savedOut);
    ::close(savedErr);
    ::close(file);
    ::unsetenv("RIDGEHAUL_OPENER_OUT");
    // Without proof that the opener ran, a quiet terminal file would show nothing.
    EXPECT_EQ(readAll(out), "https://example.org/ridgehaul\n") << "the opener ran";
    // Only the script's own words are looked for, since the test process writes to the same file
    // during this time.
    EXPECT_EQ(readAll(terminal).find("opener chatter"), std::string::npos) << readAll(terminal);
}

// The desktop says what it really has: web pages, but no video player, no
// advertising and no social network behind its stand-ins.
TEST_F(DesktopServicesTest, TheDesktopOffersOnlyWhatItReallyHas) {
    EXPECT_TRUE(HostChannel::current().offers(HostService::WebBrowser));
    for (HostService service : {HostService::Video, HostService::MoreGames, HostService::SocialNetwork})
        EXPECT_FALSE(HostChannel::current().offers(service)) << HostChannel::serviceName(service);
}

TEST_F(DesktopServicesTest, OpenUrlRefusesOtherSchemesAndOptionsAndAMissingOpener) {
    services->setUrlOpener(std::string(RIDGEHAUL_TEST_FIXTURES) + "/record-args.sh");
    engine::LogCapture log;
    // Besides other schemes, this includes an empty address and one that a program could take for
    // an option; each must leave its own refusal in the log.
    for (const char* url : {"file:///etc/passwd", "--help", "javascript:alert(1)", ""}) UrlX::openUrl(url);
    stepFrames(1);
    EXPECT_EQ(log.count("only plain http and https addresses"), 4u);

    services->setUrlOpener("ridgehaul-no-such-opener");
    UrlX::openUrl("https://example.org");
    stepFrames(1);
    // No wait for openers is needed: a program that cannot be started is reported within the same
    // frame.
    EXPECT_EQ(log.count("ridgehaul-no-such-opener is not available; cannot open https://example.org"), 1u);
}

TEST_F(DesktopServicesTest, LoggedServices) {
    engine::LogCapture log;
    PlayhavenX::registerSession("pre_play");
    PlayhavenX::showPlacement("more_games");
    PlayhavenX::preloadPlacement("pre_play");
    CQVideoPlayer::sharedVideoPlayer()->playVideo("published/videos/test", "ogv");
    UrbanAirshipX::enablePush(true);
    NotificationX::scheduleNotification(NotificationX::kRepairsFinishedMessage, 1200);
    EXPECT_EQ(services->pendingNotifications(), 1);
    NotificationX::unscheduleNotifications();
    EXPECT_EQ(services->pendingNotifications(), 0);
    // Once for registering the session and once for the preload.
    EXPECT_EQ(log.count("\"pre_play\""), 2u);
    EXPECT_EQ(log.count("\"more_games\" would show"), 1u);
    EXPECT_EQ(log.count("video playback is not available (published/videos/test.ogv)"), 1u);
    EXPECT_EQ(log.count("push notifications on"), 1u);
    EXPECT_EQ(log.count("notification in 1200 s: Your truck repairs are finished."), 1u);
    EXPECT_EQ(log.count("cancelled"), 1u);

    // Switched off by the player, nothing is scheduled at all.
    engine::SettingsStore::shared().setBoolForKey("pushNotifications", false);
    // The setting was changed after the services were made, and it must count from the very next
    // call.
    NotificationX::scheduleNotification("x", 5);
    EXPECT_EQ(services->pendingNotifications(), 0);
}

TEST_F(DesktopServicesTest, DeviceIdIsMadeOnceAndKept) {
    std::optional<std::string> first = OpenudidX::value();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 40u);
    EXPECT_EQ(OpenudidX::value(), first);
    // A second instance over the same data folder stands for a later start of the game.
    DesktopServices again(dataDir.path());
    EXPECT_EQ(again.deviceId(), first);
}

TEST_F(DesktopServicesTest, AnswersQueuedWhenTheServicesGoAwayAreDropped) {
    Newsletter::sharedInstance()->subscribeEmail("driver@example.org");
    // Takes the services down early, in TearDown's order. TearDown then repeats it, which works
    // because resetting an empty unique_ptr does nothing.
    HostChannel::install(previous);
    channel.reset();
    services.reset();
    // This is the frame that would have delivered the queued answer.
    EXPECT_TRUE(nextFrame().empty());
}

TEST_F(DesktopServicesTest, OnlyTheHostsOwnMethodsResolve) {
    EXPECT_TRUE(channel->resolve({"com/quillory/ridgehaul2/ScoreoidBridge", "loadLeaderboard", "()V"}));
    // Class and method exist, but the signature asks for an int argument; all three parts have to
    // match.
    EXPECT_FALSE(channel->resolve({"com/quillory/ridgehaul2/ScoreoidBridge", "loadLeaderboard", "(I)V"}));
    EXPECT_FALSE(channel->resolve({"com/quillory/ridgehaul2/Nope", "Bridge", "()V"}));
    // Arguments of the wrong kind never reach a stand-in.
    engine::LogCapture log;
    auto call = channel->resolve({"com/quillory/ridgehaul2/NewsletterBridge", "subscribeEmail", "(Ljava/lang/String;)V"});
    ASSERT_TRUE(call);
    // Resolving checks only the declared signature; the kind of each argument is checked when the
    // call is made, so the mismatch shows up here as a log line.
    call->invoke({HostArg::integer(3)});
    EXPECT_EQ(log.count("arguments do not match"), 1u);
    EXPECT_TRUE(nextFrame().empty());
}
