/*
 * Runs the game's outgoing calls against a recording host channel and compares the class path,
 * method, signature and arguments that would reach the Java side. One table of cases feeds the
 * parameterized tests, which run each operation with the host present, with its class left out and
 * with no host at all. The single tests after them cover what the table can't hold, such as the
 * order of log lines and calls, the notification switch, null answers and the stored user id.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bridges/CQVideoPlayer.h"
#include "EngineTest.h"
#include "bridges/FacebookX.h"
#include "bridges/Newsletter.h"
#include "bridges/NotificationX.h"
#include "bridges/OpenudidX.h"
#include "bridges/PlayhavenX.h"
#include "RecordingHostChannel.h"
#include "bridges/Scoreoid.h"
#include "bridges/UrbanAirshipX.h"
#include "bridges/UrlX.h"
#include "engine/core/Log.h"
#include "engine/io/SettingsStore.h"

using Call = RecordingHostChannel::Call;

namespace {

// These are in JNI form: slashes in the class path, and in the signature three String parameters
// followed by V for a void return.
const std::string kPackage = "com/quillory/ridgehaul2/";
const std::string kThreeStrings = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";

struct OutgoingCase {
    // This also becomes part of the gtest name, so it must be unique and hold only letters, digits
    // or underscores.
    const char* name;
    // Held as a function so that building the table calls nothing; each test prepares the host
    // first and then runs it.
    std::function<void()> operation;
    Call expected;
};

// gtest finds this overload by the argument's type and prints the short name in place of the raw
// bytes of the struct.
void PrintTo(const OutgoingCase& c, std::ostream* os) { *os << c.name; }

// Every outgoing call of the game, written out from the host's declarations.
const std::vector<OutgoingCase>& outgoingCases() {
    static const std::vector<OutgoingCase> cases = {
        {"registerSession", [] { PlayhavenX::registerSession("pre_play"); },
         {kPackage + "PlayhavenXBridge", "Bridge", kThreeStrings,
          {"String:registerSession", "String:pre_play", "String:false"}}},
        {"showPlacement", [] { PlayhavenX::showPlacement("more_games"); },
         {kPackage + "PlayhavenXBridge", "Bridge", kThreeStrings,
          {"String:showPlacement", "String:more_games", "String:false"}}},
        {"preloadPlacement", [] { PlayhavenX::preloadPlacement("pre_play"); },
         {kPackage + "PlayhavenXBridge", "preloadPlacement", "(Ljava/lang/String;)V", {"String:pre_play"}}},
        {"openUrl", [] { UrlX::openUrl("https://example.org/ridgehaul?a=1&b=2"); },
         {kPackage + "UrlXBridge", "Bridge", kThreeStrings,
          {"String:openUrl", "String:https://example.org/ridgehaul?a=1&b=2", "String:false"}}},
        {"openShare", [] { FacebookX::sharedInstance()->openShare(); },
         {kPackage + "FacebookXBridge", "Bridge", kThreeStrings, {"String:openShare", "String:false", "String:false"}}},
        {"loadUserInfo", [] { FacebookX::sharedInstance()->loadUserInfo(); },
         {kPackage + "FacebookXBridge", "Bridge", kThreeStrings,
          {"String:loadUserInfo", "String:false", "String:false"}}},
        {"playVideo", [] { CQVideoPlayer::sharedVideoPlayer()->playVideo("published/videos/test", "ogv"); },
         {kPackage + "Ridgehaul", "openVideo", "(Ljava/lang/String;Ljava/lang/String;)V",
          {"String:published/videos/test", "String:ogv"}}},
        {"scheduleNotification",
         [] { NotificationX::scheduleNotification("Your truck repairs are finished. Get back to driving!", 1200); },
         {kPackage + "NotificationXBridge", "scheduleNotification", "(Ljava/lang/String;I)V",
          {"String:Your truck repairs are finished. Get back to driving!", "int:1200"}}},
        {"unscheduleNotifications", [] { NotificationX::unscheduleNotifications(); },
         {kPackage + "NotificationXBridge", "unscheduleNotification", "()V", {}}},
        {"openudidValue", [] { OpenudidX::value(); },
         {kPackage + "OpenudidXBridge", "Bridge",
          "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;",
          {"String:value", "String:false", "String:false"}}},
        {"createUser", [] { Scoreoid::sharedInstance()->createUser("1700000000", "Dusty", 340); },
         {kPackage + "ScoreoidBridge", "createUser", "(Ljava/lang/String;Ljava/lang/String;I)V",
          {"String:1700000000", "String:Dusty", "int:340"}}},
        {"deleteUser", [] { Scoreoid::sharedInstance()->deleteUser(std::string("device-9"), "Dusty"); },
         {kPackage + "ScoreoidBridge", "deleteUser", "(Ljava/lang/String;Ljava/lang/String;)V",
          {"String:device-9", "String:Dusty"}}},
        {"deleteUserWithoutId", [] { Scoreoid::sharedInstance()->deleteUser(std::nullopt, "Dusty"); },
         {kPackage + "ScoreoidBridge", "deleteUser", "(Ljava/lang/String;Ljava/lang/String;)V",
          {"String:null", "String:Dusty"}}},
        {"loadUserRank", [] { Scoreoid::sharedInstance()->loadUserRank("Dusty"); },
         {kPackage + "ScoreoidBridge", "loadUserRank", "(Ljava/lang/String;)V", {"String:Dusty"}}},
        {"submitScore", [] { Scoreoid::sharedInstance()->submitScore("1700000000", "Dusty", 25, 365, true); },
         {kPackage + "ScoreoidBridge", "submitScore", "(Ljava/lang/String;Ljava/lang/String;IIZ)V",
          {"String:1700000000", "String:Dusty", "int:25", "int:365", "boolean:true"}}},
        {"loadLeaderboard", [] { Scoreoid::sharedInstance()->loadLeaderboard(); },
         {kPackage + "ScoreoidBridge", "loadLeaderboard", "()V", {}}},
        {"enablePush", [] { UrbanAirshipX::enablePush(false); },
         {kPackage + "UrbanAirshipXBridge", "enablePush", "(Z)V", {"boolean:false"}}},
        {"subscribeEmail", [] { Newsletter::sharedInstance()->subscribeEmail("driver@example.org"); },
         {kPackage + "NewsletterBridge", "subscribeEmail", "(Ljava/lang/String;)V", {"String:driver@example.org"}}},
    };
    return cases;
}

// Joins the engine fixture with gtest's parameter interface, so one class gives both the engine
// set-up and GetParam.
class OutgoingCallTest : public EngineTest, public ::testing::WithParamInterface<OutgoingCase> {
protected:
    void TearDown() override {
        FacebookX::destroyInstance();
        EngineTest::TearDown();
    }
    // No test installs it by hand: creating this member is enough for calls to arrive here. It is
    // destroyed after TearDown has run.
    RecordingHostChannel host;
};

} // namespace

TEST_P(OutgoingCallTest, PassesTheHostsClassMethodSignatureAndArgumentsInOrder) {
    GetParam().operation();
    // Comparing the whole list also proves that the operation makes exactly one call.
    EXPECT_EQ(host.calls(), std::vector<Call>{GetParam().expected});
}

TEST_P(OutgoingCallTest, IsANoOpWhenTheHostClassIsMissing) {
    host.leaveOut(GetParam().expected.classPath);
    GetParam().operation();
    EXPECT_TRUE(host.calls().empty());
    // A count of 0 would mean that the operation gave up before asking the host, and the empty
    // call list would then say nothing about a missing class.
    EXPECT_EQ(host.resolveCount(), 1) << "the method is looked up once, then nothing more happens";
}

TEST_P(OutgoingCallTest, IsANoOpWithNoHostAttached) {
    RecordingHostChannel* recorder = &host;
    // install hands back the channel it replaces. It has to be put back after the operation, or
    // the channel would stay null through tear-down.
    HostChannel* previous = HostChannel::install(nullptr);
    GetParam().operation();
    HostChannel::install(previous);
    EXPECT_TRUE(recorder->calls().empty());
}

// The last argument names each test after its case, so a failure shows openUrl and not just an
// index.
INSTANTIATE_TEST_SUITE_P(EveryCall, OutgoingCallTest, ::testing::ValuesIn(outgoingCases()),
                         [](const auto& info) { return std::string(info.param.name); });

class BridgeTest : public EngineTest {
protected:
    void TearDown() override {
        FacebookX::destroyInstance();
        // A test's clock captures a local variable by reference, so it must be taken off before
        // the singleton makes another id. The wall-clock test also relies on no clock being left
        // over.
        Scoreoid::sharedInstance()->setClock(nullptr);
        EngineTest::TearDown();
    }
    RecordingHostChannel host;
};

TEST_F(BridgeTest, FacebookCallsLogAroundTheCall) {
    struct Row {
        void (*operation)(FacebookX&);
        const char* calling;
        const char* cannot;
    };
    for (Row row : {Row{[](FacebookX& f) { EXPECT_TRUE(f.openShare()); }, "calling openShare", "cannot call openShare"},
                    Row{[](FacebookX& f) { f.loadUserInfo(); }, "calling loadUserInfo", "cannot call loadUserInfo"}}) {
        SCOPED_TRACE(row.calling);
        engine::LogCapture log;
        std::vector<std::string> linesAtCall;
        // Copies the log at the moment the host is called. A line written only after the call
        // would be absent from the copy, whereas reading the log at the end could not show the
        // order.
        host.onCall([&](const Call&) { linesAtCall = log.lines(); });
        row.operation(*FacebookX::sharedInstance());
        EXPECT_EQ(linesAtCall, std::vector<std::string>{row.calling}) << "logged just before the call";
        EXPECT_FALSE(log.contains(row.cannot));
    }
}

TEST_F(BridgeTest, MissingFacebookClassLogsCannotCallAndNothingElse) {
    host.leaveOut("com/quillory/ridgehaul2/FacebookXBridge");
    engine::LogCapture log;
    EXPECT_FALSE(FacebookX::sharedInstance()->openShare());
    FacebookX::sharedInstance()->loadUserInfo();
    // No "calling" line is expected, so that line may be written only once the class has been
    // found.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"cannot call openShare", "cannot call loadUserInfo"}));
    EXPECT_TRUE(host.calls().empty());
}

TEST_F(BridgeTest, OtherOperationsLogNothingWhenTheClassIsMissing) {
    // Several cases share a class, so the same path is left out more than once, which makes no
    // difference.
    for (const OutgoingCase& c : outgoingCases()) host.leaveOut(c.expected.classPath);
    engine::LogCapture log;
    // The FacebookX cases are skipped because they do log a line when their class is missing.
    for (const OutgoingCase& c : outgoingCases())
        if (c.expected.classPath != kPackage + "FacebookXBridge") c.operation();
    // gtest evaluates the streamed message only when the check fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST_F(BridgeTest, NotificationsSwitchedOffScheduleNothingAndLogNothing) {
    auto& store = engine::SettingsStore::shared();
    // The switch is read before any host work, which is why the lookup count below must stay at 0
    // and no delay is logged.
    store.setBoolForKey("pushNotifications", false);
    engine::LogCapture log;
    NotificationX::scheduleNotification(NotificationX::kRepairsFinishedMessage, 1200);
    EXPECT_TRUE(host.calls().empty());
    EXPECT_EQ(host.resolveCount(), 0) << "not even looked up";
    EXPECT_TRUE(log.lines().empty());

    // Taking notifications back ignores the switch, so ones planned before it was turned off can
    // still be removed.
    NotificationX::unscheduleNotifications();
    ASSERT_EQ(host.calls().size(), 1u);
    EXPECT_EQ(host.calls()[0].method, "unscheduleNotification");
}

TEST_F(BridgeTest, NotificationsOnByDefaultLogTheDelayBeforeTheCall) {
    engine::LogCapture log;
    std::vector<std::string> linesAtCall;
    host.onCall([&](const Call&) { linesAtCall = log.lines(); });
    // Nothing has been stored under pushNotifications in this test, so a missing key has to count
    // as on.
    NotificationX::scheduleNotification(NotificationX::kRepairsFinishedMessage, 1200);
    ASSERT_EQ(host.calls().size(), 1u);
    EXPECT_EQ(linesAtCall, std::vector<std::string>{"notification time: 1200"});

    // Switched back on explicitly behaves the same.
    engine::SettingsStore::shared().setBoolForKey("pushNotifications", true);
    NotificationX::scheduleNotification("later", 5);
    // The recorder keeps earlier calls, so 2 is the first call plus this one.
    EXPECT_EQ(host.calls().size(), 2u);
}

TEST_F(BridgeTest, NotificationSchedulingWithTheClassMissingLogsNoDelay) {
    host.leaveOut("com/quillory/ridgehaul2/NotificationXBridge");
    engine::LogCapture log;
    NotificationX::scheduleNotification("x", 10);
    // The delay is logged between the lookup and the call, so a failed lookup leaves no line about
    // a notification that was not scheduled.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(BridgeTest, OpenudidReturnsTheHostsTextANullOrNothing) {
    const std::string cls = "com/quillory/ridgehaul2/OpenudidXBridge";
    host.answer(cls, "Bridge", std::string("a1b2c3"));
    EXPECT_EQ(OpenudidX::value(), std::optional<std::string>("a1b2c3"));
    host.answer(cls, "Bridge", std::nullopt);
    // A null from the host and a missing class both give an empty optional, so a caller can't tell
    // them apart.
    EXPECT_EQ(OpenudidX::value(), std::nullopt);
    host.leaveOut(cls);
    EXPECT_EQ(OpenudidX::value(), std::nullopt);
}

TEST_F(BridgeTest, UserIdIsMadeOnceFromTheClockAndAgainAfterItIsCleared) {
    std::int64_t now = 1700000123;
    // Captured by reference, so changing now below moves the clock that Scoreoid reads.
    Scoreoid::sharedInstance()->setClock([&] { return now; });
    auto& store = engine::SettingsStore::shared();
    EXPECT_FALSE(store.hasKey("scoreoid_id"));

    EXPECT_EQ(Scoreoid::sharedInstance()->getUserId(), "1700000123");
    EXPECT_EQ(store.getStringForKey("scoreoid_id", ""), "1700000123");
    // An id made afresh would now end in 9999, so getting the old one again shows that it came
    // from the store.
    now = 1700009999;
    EXPECT_EQ(Scoreoid::sharedInstance()->getUserId(), "1700000123") << "kept, not made again";

    // Deleting the leaderboard user writes "" back; the next id is a new one.
    store.setStringForKey("scoreoid_id", "");
    // An empty stored id counts as no id, even though the key exists.
    EXPECT_EQ(Scoreoid::sharedInstance()->getUserId(), "1700009999");

    // Stored durably: a fresh read of the file sees it.
    engine::SettingsStore reopened;
    reopened.open(dataDir.file(engine::SettingsStore::kFileName));
    EXPECT_EQ(reopened.getStringForKey("scoreoid_id", ""), "1700009999");
    EXPECT_TRUE(host.calls().empty()) << "no host call";
}

TEST_F(BridgeTest, UserIdFromTheWallClockIsTheCurrentSecond) {
    // The clock is read on both sides of the call, so the test holds even when the second changes
    // in between.
    std::int64_t before = std::time(nullptr);
    std::string id = Scoreoid::sharedInstance()->getUserId();
    std::int64_t after = std::time(nullptr);
    ASSERT_FALSE(id.empty());
    // Checked before stoll, which stops at the first character that is not a digit and would read
    // 12abc as 12.
    EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos) << id;
    EXPECT_NE(id[0], '0');
    EXPECT_GE(std::stoll(id), before);
    EXPECT_LE(std::stoll(id), after);
}

TEST_F(BridgeTest, PlayerTextsTravelAsDataUnchanged) {
    // Quotes, separators, shell characters and non-ASCII text reach the host as they are.
    const std::string tricky = "Zo\xC3\xAB \"; rm -rf / #\xF0\x9F\x9A\x9A $(id) `x`\n%s%n";
    // The three calls cover a text as the only argument, beside arguments of other kinds, and
    // through the shared Bridge method.
    Newsletter::sharedInstance()->subscribeEmail(tricky);
    Scoreoid::sharedInstance()->createUser("1", tricky, 0);
    UrlX::openUrl(tricky);
    ASSERT_EQ(host.calls().size(), 3u);
    // The place differs by call: the email is the only argument, while createUser has the id first
    // and openUrl the operation name, so their text is at index 1.
    EXPECT_EQ(host.calls()[0].args[0], "String:" + tricky);
    EXPECT_EQ(host.calls()[1].args[1], "String:" + tricky);
    EXPECT_EQ(host.calls()[2].args[1], "String:" + tricky);
}
