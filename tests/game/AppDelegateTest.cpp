/*
 * Launches the application delegate against the shared director, settings store, file utilities
 * and analytics, then moves it between background and foreground. State is checked in those
 * singletons, while a second SettingsStore or a direct read of the file shows what reached the
 * disk. Recorded audio and host calls are compared as exact lists, so tests clear them after the
 * launch when only later calls matter. Several tests also depend on order, and sample the shared
 * state from inside the host callback.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "app/AppDelegate.h"
#include "EngineTest.h"
#include "RecordingHostChannel.h"
#include "shell/StoredSettings.h"
#include "engine/analytics/Analytics.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using engine::Director;
using engine::SettingsStore;

class AppDelegateTest : public EngineTest {};

TEST_F(AppDelegateTest, FirstLaunchWritesExactlyTheSixDefaults) {
    Director::shared().setFrameSize({960, 640});
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());

    SettingsStore reopened;
    reopened.open(dataDir.file(SettingsStore::kFileName));
    std::vector<std::string> keys = reopened.keys();
    // Sorted so that the comparison does not depend on the order in which the store lists its
    // keys.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"coins", "defaultsVersion", "dollars", "nitrous", "xp", "xplevel"}));
    EXPECT_EQ(reopened.getIntegerForKey("xplevel", 0), 1);
    EXPECT_EQ(reopened.getIntegerForKey("defaultsVersion", 0), 1);
    // The fallback of -1 tells a stored 0 apart from a missing key.
    EXPECT_EQ(reopened.getIntegerForKey("coins", -1), 0);
}

TEST_F(AppDelegateTest, LaterLaunchesWriteNothing) {
    // The first call finds no defaults and writes them; the second, after coins has changed, must
    // decline. The launch that follows goes through the same check, and 250 coins on disk prove
    // that the balance was not put back to 0.
    EXPECT_TRUE(StoredSettings::writeFirstRunDefaults());
    auto& store = SettingsStore::shared();
    store.setIntegerForKey("coins", 250);
    store.flush();
    EXPECT_FALSE(StoredSettings::writeFirstRunDefaults());
    AppDelegate app;
    app.applicationDidFinishLaunching();
    SettingsStore reopened;
    reopened.open(dataDir.file(SettingsStore::kFileName));
    EXPECT_EQ(reopened.getIntegerForKey("coins", 0), 250);
}

TEST_F(AppDelegateTest, StartUpSetsLayoutSearchPathsSoundsAndTheFirstScene) {
    Director::shared().setFrameSize({1280, 720});
    AppDelegate app;
    app.applicationDidFinishLaunching();
    auto& director = Director::shared();
    // The layout height is fixed at 320 and the width follows the window's shape: 1280 * 320 / 720
    // = 568.9.
    EXPECT_NEAR(director.getWinSize().width, 568.9f, 0.05);
    EXPECT_EQ(director.getWinSize().height, 320);
    EXPECT_EQ(director.getContentScaleFactor(), 2);
    EXPECT_NEAR(director.getAnimationInterval(), 1.0 / 60, 1e-9);
    EXPECT_FALSE(director.getDepthTest());
    auto& files = engine::FileUtils::shared();
    EXPECT_EQ(files.getSearchPaths(), (std::vector<std::string>{"published", "published/ccbi"}));
    EXPECT_EQ(files.getSearchResolutionsOrder(), (std::vector<std::string>{"hd"}));
    ASSERT_NE(director.getRunningScene(), nullptr);
    EXPECT_TRUE(director.getRunningScene()->isRunning());
    ASSERT_FALSE(engine::Analytics::shared().entries().empty());
    EXPECT_EQ(engine::Analytics::shared().entries().front().kind, "session");
    EXPECT_EQ(engine::Analytics::shared().entries().front().name, AppDelegate::analyticsApplicationKey());
    EXPECT_TRUE(engine::Analytics::isValidApplicationKey(AppDelegate::analyticsApplicationKey()));
}

// Another tool (or a hand edit) may keep the version as a float: any number of at
// least 1 means the defaults were written, and the player's balances stay.
TEST_F(AppDelegateTest, ADefaultsVersionWrittenAsAFloatKeepsTheBalancesOverALaunch) {
    // Each case gives a stored version and whether the launch should write the defaults over it.
    // With "1.5" the 500 coins stay; with "0.5", which is below 1, they become 0.
    const struct {
        const char* version;
        bool defaultsRun;
    } cases[] = {{"1.0", false}, {"1", false}, {"2.0", false}, {"1.5", false}, {"0.0", true}, {"0.5", true}};
    const std::string path = dataDir.file(SettingsStore::kFileName);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // Closed before the file is rewritten by hand, so that the open below loads the new text
        // rather than keeping the last round's values.
        SettingsStore::shared().close();
        {
            std::FILE* f = std::fopen(path.c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fprintf(f, "{\"defaultsVersion\": %s, \"coins\": 500, \"dollars\": 12, \"xp\": 900}\n",
                         c.version);
            std::fclose(f);
        }
        SettingsStore::shared().open(path);
        // Each round launches anew, so the director must not carry over the scene from the round
        // before.
        Director::shared().reset();
        AppDelegate app;
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        SettingsStore::shared().close();
        SettingsStore reopened;
        ASSERT_TRUE(reopened.open(path));
        EXPECT_EQ(reopened.getIntegerForKey("coins", -1), c.defaultsRun ? 0 : 500);
        EXPECT_EQ(reopened.getIntegerForKey("dollars", -1), c.defaultsRun ? 0 : 12);
        EXPECT_EQ(reopened.getIntegerForKey("xp", -1), c.defaultsRun ? 0 : 900);
        // Holds in both outcomes: a kept version was at least 1 already, and a run of the defaults
        // stores 1.
        EXPECT_GE(reopened.getFloatForKey("defaultsVersion", 0), 1.0f);
    }
}

TEST_F(AppDelegateTest, BackgroundStopsFramesAndSoundForegroundResumesThem) {
    AppDelegate app;
    app.applicationDidFinishLaunching();
    auto* node = engine::Node::create();
    int updates = 0;
    // Counts the frames that reach the scene, which shows whether mainLoop really advances it or
    // returns without doing so.
    node->schedule([&](float) { ++updates; }, "count");
    Director::shared().getRunningScene()->addChild(node);

    auto& director = Director::shared();
    director.mainLoop(1 / 60.0f);
    EXPECT_EQ(updates, 1);
    audio().clearCalls();
    app.applicationDidEnterBackground();
    EXPECT_FALSE(director.isAnimating());
    // Ten loops in the background must leave the count at 1, and the single loop after the return
    // brings it to 2.
    for (int i = 0; i < 10; ++i) director.mainLoop(1 / 60.0f);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(audio().calls(), (std::vector<std::string>{"pauseBackgroundMusic", "pauseAllEffects"}));
    audio().clearCalls();
    app.applicationWillEnterForeground();
    director.mainLoop(1 / 60.0f);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(audio().calls(), (std::vector<std::string>{"resumeBackgroundMusic", "resumeAllEffects"}));
}

// A phone may end a process in the background without a word: a write just
// before going there is on disk (read straight from the file) when the event returns.
TEST_F(AppDelegateTest, AWriteJustBeforeGoingToTheBackgroundIsOnDiskWhenTheEventReturns) {
    AppDelegate app;
    app.applicationDidFinishLaunching();
    auto& store = SettingsStore::shared();
    // 2000 values of 1000 characters make the file about 2 MB, so writing it takes a while and a
    // write still unfinished when the event returns has a chance to show.
    for (int i = 0; i < 2000; ++i) store.setStringForKey("filler" + std::to_string(i), std::string(1000, 'x'));
    store.flush();
    store.setIntegerForKey("coins", 4321);
    store.flush();
    app.applicationDidEnterBackground();
    std::optional<std::string> text = engine::FileUtils::readFile(dataDir.file(SettingsStore::kFileName));
    ASSERT_TRUE(text);
    std::map<std::string, SettingsStore::Value> onDisk;
    ASSERT_TRUE(SettingsStore::parse(*text, onDisk));
    // A file left over from the first flush would still hold the 0 coins stored at launch, not
    // 4321.
    EXPECT_EQ(onDisk["coins"], SettingsStore::Value(4321));
}

namespace {
// The JNI signature stands for three strings and no result, matching the three recorded arguments.
// The last one is the text "false", not a boolean.
const RecordingHostChannel::Call kPrePlaySession{
    "com/quillory/ridgehaul2/PlayhavenXBridge", "Bridge",
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
    {"String:registerSession", "String:pre_play", "String:false"}};
} // namespace

TEST_F(AppDelegateTest, LaunchRegistersTheAdvertisingSessionAfterAnalyticsAndBeforeTheDefaults) {
    RecordingHostChannel host;
    // Both start at values the checks below reject, so the test also fails if the callback never
    // runs.
    std::size_t analyticsEntries = 0;
    bool defaultsWritten = true;
    // Samples the state at the moment of the call, because after the launch the defaults exist
    // whichever came first.
    host.onCall([&](const RecordingHostChannel::Call&) {
        analyticsEntries = engine::Analytics::shared().entries().size();
        defaultsWritten = SettingsStore::shared().hasKey("defaultsVersion");
    });
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_EQ(host.calls(), (std::vector<RecordingHostChannel::Call>{kPrePlaySession}));
    // The one entry is the analytics session, already started when the host is called.
    EXPECT_EQ(analyticsEntries, 1u);
    EXPECT_FALSE(defaultsWritten);
}

TEST_F(AppDelegateTest, EveryReturnToTheForegroundRegistersTheSessionAgainAfterResuming) {
    RecordingHostChannel host;
    AppDelegate app;
    app.applicationDidFinishLaunching();
    // Drops the registration made by the launch, so the counts below start from zero.
    host.clear();

    app.applicationDidEnterBackground();
    EXPECT_TRUE(host.calls().empty()) << "going to the background calls nobody";

    bool resumedFirst = false;
    // Evaluated during the host call: frames must be running again and both resume calls already
    // recorded.
    host.onCall([&](const RecordingHostChannel::Call&) {
        resumedFirst = Director::shared().isAnimating() &&
                       audio().calls() == std::vector<std::string>{"resumeBackgroundMusic", "resumeAllEffects"};
    });
    for (int round = 1; round <= 2; ++round) {
        // The audio list is compared exactly, so the pause calls of the previous background trip
        // have to go first. The host's calls are left to add up, giving 1 after the first round
        // and 2 after the second.
        audio().clearCalls();
        app.applicationWillEnterForeground();
        EXPECT_EQ(host.calls().size(), static_cast<std::size_t>(round));
        EXPECT_EQ(host.calls().back(), kPrePlaySession);
        EXPECT_TRUE(resumedFirst);
        app.applicationDidEnterBackground();
    }
}

TEST_F(AppDelegateTest, LaunchWithoutAHostStillStarts) {
    // No channel installed: the advertising call is a quiet no-op.
    AppDelegate app;
    EXPECT_TRUE(app.applicationDidFinishLaunching());
    // The defaults are written after the advertising call, so finding them shows that the launch
    // carried on past it.
    EXPECT_TRUE(SettingsStore::shared().hasKey("defaultsVersion"));
}
