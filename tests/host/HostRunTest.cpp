// The ridgehaul program run headless, as end-to-end tests and benchmarks use it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "DesktopHost.h"
#include "EngineTest.h"
#include "run/PlayLayer.h"
#include "RunCommand.h"
#include "RunStart.h"
#include "TempDir.h"
#include "engine/core/Random.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

class HostRunTest : public ::testing::Test {
protected:
    CommandResult run(std::vector<std::string> args) {
        args.insert(args.end(), {"--data-dir", dir.file("data")});
        return runRidgehaul(args, dir.path());
    }
    TempDir dir;
};

TEST_F(HostRunTest, AFailedExpectationExitsNonZeroNamingTheLine) {
    std::string script = writeFile(dir.file("s.txt"), "wait 0.1\n# the first screen\nexpect-scene MapLayer\n");
    CommandResult r = run({"--headless", "--script", script});
    EXPECT_EQ(r.status, DesktopHost::kScriptFailed);
    EXPECT_NE(r.err.find("script line 3: expect-scene MapLayer: the running screen is MainLayer"),
              std::string::npos)
        << r.err;
}

TEST_F(HostRunTest, AScriptThatHoldsEndsTheRunWithStatusZero) {
    std::string script = writeFile(dir.file("s.txt"), "expect-scene MainLayer\nwait 0.5\nexpect-scene MainLayer\n");
    CommandResult r = run({"--headless", "--script", script, "--stats"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Runs until the script ends: 30 frames of waiting and the one it ended in.
    EXPECT_EQ(r.out.rfind("{\"frames\":31,", 0), 0u) << r.out;
}

TEST_F(HostRunTest, ABadScriptIsRefusedBeforeTheRun) {
    CommandResult r = run({"--headless", "--script", writeFile(dir.file("s.txt"), "wait 1\njump\n")});
    EXPECT_EQ(r.status, DesktopHost::kBadScript);
    EXPECT_NE(r.err.find("line 2: unknown command jump"), std::string::npos) << r.err;
    r = run({"--headless", "--script", dir.file("missing.txt")});
    EXPECT_EQ(r.status, DesktopHost::kBadScript);
}

TEST_F(HostRunTest, StatsAreOneJsonLineOnExit) {
    CommandResult r = run({"--headless", "--frames", "12", "--stats"});
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
    EXPECT_EQ(r.out.rfind("{\"frames\":12,\"frameTimeMedianMs\":", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\"peakResidentKB\":"), std::string::npos);
}

TEST_F(HostRunTest, AScreenshotCannotBeTakenHeadless) {
    CommandResult r = run({"--headless", "--frames", "3", "--screenshot", dir.file("out.png")});
    EXPECT_EQ(r.status, DesktopHost::kStartFailed);
    EXPECT_NE(r.err.find("no screenshot written"), std::string::npos) << r.err;
}

namespace {
// The miles of the run report the program prints on exit, or -1.
double milesDriven(const std::string& out) {
    auto at = out.find("run: ");
    double miles = -1;
    if (at == std::string::npos || std::sscanf(out.c_str() + at, "run: %lf miles", &miles) != 1) return -1;
    return miles;
}
} // namespace

// The keyboard works the driving screen's own buttons: forward holds the pedal
// (the truck moves only while it is down), back opens the pause overlay.
TEST_F(HostRunTest, KeysPressTheDrivingScreensButtons) {
    struct Case {
        const char* keys;
        bool drives;
    } cases[] = {{"key forward down\nwait 2\nkey forward up\n", true}, {"wait 2\n", false}};
    for (const Case& c : cases) {
        std::string script = writeFile(dir.file("s.txt"), std::string("wait 0.5\ntap clickedPlay\nwait 1\n") + c.keys +
                                                              "key back down\nkey back up\nwait 0.5\ntap clickedResume\n");
        CommandResult r = run({"--headless", "--run", "1:1", "--script", script});
        EXPECT_EQ(r.status, 0) << r.err;
        if (c.drives) EXPECT_GT(milesDriven(r.out), 0.05) << r.out;
        else EXPECT_LT(milesDriven(r.out), 0.02) << r.out;
    }
}

// A controller drives a run through SDL's controller layer (a virtual pad the
// script plugs in); pulled out mid-run it pauses the run, and a new one plugged
// in resumes it with Start. Under the sanitizers this also shows nothing leaks.
TEST_F(HostRunTest, AControllerPulledOutMidRunPausesIt) {
    std::string script = writeFile(dir.file("s.txt"),
                                   "wait 0.5\nexpect-focus clickedPlay\npad a down\nwait 0.05\npad a up\nwait 1\n"
                                   "axis righttrigger 1\naxis leftx -0.6\nwait 2\n"
                                   "pad unplug\nwait 0.5\nexpect-focus clickedResume\n"
                                   "pad start down\nwait 0.05\npad start up\nwait 0.5\nexpect-focus clickedPause\n"
                                   "key back down\nkey back up\nwait 0.5\nexpect-focus clickedResume\n");
    CommandResult r = run({"--headless", "--run", "1:1", "--script", script});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("ridgehaul: controller connected"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("ridgehaul: controller gone, run paused"), std::string::npos) << r.err;
    EXPECT_GT(milesDriven(r.out), 0.05) << r.out;
}

TEST_F(HostRunTest, TheHeadlessDemoRunDrivesToCheckpointsAndReportsTheRun) {
    CommandResult r = run({"--headless", "--frames", "900", "--run", "1:1", "--seed", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::size_t at = r.out.find("ridgehaul: run: ");
    ASSERT_NE(at, std::string::npos) << r.out;
    float miles = 0, seconds = 0;
    int coins = -1, checkpoints = -1;
    char ended[64] = {};
    ASSERT_EQ(std::sscanf(r.out.c_str() + at, "ridgehaul: run: %f miles, %d coins, %d checkpoints, %f s, ended: %63[^\n]",
                          &miles, &coins, &checkpoints, &seconds, ended),
              5)
        << r.out;
    // Fifteen seconds of frames: the shop closed, then forward held past the first fence.
    EXPECT_GT(miles, 0.5f);
    EXPECT_GE(checkpoints, 1);
    EXPECT_GE(coins, 0);
    EXPECT_GT(seconds, 10.0f);
    EXPECT_STREQ(ended, "still driving");
}

TEST_F(HostRunTest, ARunOpensTheDrivingScreenForAScript) {
    std::string script = writeFile(dir.file("s.txt"), "wait 0.1\nexpect-scene PlayLayer\nwait 1\ntap playBtn\nwait 0.5\n"
                                                      "hold accelBtn 2\nexpect-scene PlayLayer\n");
    CommandResult r = run({"--headless", "--run", "2:3", "--script", script});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("ridgehaul: run: "), std::string::npos) << r.out;
    // The script's thumb drove the truck off once the shop was closed.
    EXPECT_EQ(r.out.find("run: 0.00 miles"), std::string::npos) << r.out;
    r = run({"--headless", "--frames", "3", "--run", "6:1"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("--run wants LOCATION:TRUCK"), std::string::npos) << r.err;
}

// A copy of the program with no asset tree beside it stops with a clear line and
// leaves no settings file behind, neither in its data folder nor where it was run.
TEST_F(HostRunTest, WithoutAnAssetTreeItStopsAndWritesNothing) {
    namespace fs = std::filesystem;
    const fs::path bin = fs::path(dir.path()) / "bin";
    fs::create_directories(bin);
    std::error_code ec;
    fs::copy_file(RIDGEHAUL_BINARY, bin / "ridgehaul", ec);
    ASSERT_FALSE(ec) << ec.message();
    const std::string data = dir.file("data");
    CommandResult r = runRidgehaul({"--headless", "--frames", "1", "--data-dir", data}, dir.path(),
                                   {"RIDGEHAUL_LOG=debug"}, (bin / "ridgehaul").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no asset tree beside the program"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "settings.json"));
    EXPECT_FALSE(fs::exists(fs::path(data) / "settings.json"));
}

TEST_F(HostRunTest, BadOptionsAreRefused) {
    CommandResult r = run({"--size", "tiny"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--size needs WxH"), std::string::npos);
}

// With the same seed and script, a headless run repeats frame for frame.
class HostRepeatTest : public EngineTest {};

namespace {
class RandomRecorder : public engine::Node {
public:
    static RandomRecorder* create(std::vector<std::uint32_t>& into) {
        auto* node = new RandomRecorder(into);
        node->autorelease();
        return node;
    }
    void update(float) override { into_.push_back(engine::Random::shared().next()); }

private:
    explicit RandomRecorder(std::vector<std::uint32_t>& into) : into_(into) {}
    std::vector<std::uint32_t>& into_;
};

std::vector<std::uint32_t> runWithSeed(const std::string& dataDir, std::uint32_t seed) {
    std::vector<std::uint32_t> draws;
    HostOptions options;
    options.headless = true;
    options.frames = 20;
    options.seed = seed;
    options.dataDir = dataDir;
    DesktopHost host(options);
    host.app().setFirstSceneFactory([&draws] {
        auto* scene = engine::Scene::create();
        auto* node = RandomRecorder::create(draws);
        node->scheduleUpdate();
        scene->addChild(node);
        return scene;
    });
    EXPECT_EQ(host.run(), 0);
    return draws;
}
} // namespace

TEST_F(HostRepeatTest, TheSameSeedRepeatsTheRun) {
    auto first = runWithSeed(dataDir.path(), 42);
    auto again = runWithSeed(dataDir.path(), 42);
    auto other = runWithSeed(dataDir.path(), 43);
    EXPECT_EQ(first.size(), 20u);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
}

// A run that ends hands its session back to the host, which already holds it:
// the report tells how it ended, and the session is still there to read.
class HostRunEndTest : public EngineTest {};

TEST_F(HostRunEndTest, ACaughtRunIsReportedFromTheSessionTheHostKeeps) {
    HostOptions options;
    options.headless = true;
    options.run = "1:1";
    options.dataDir = dataDir.path();
    DesktopHost host(options);
    ASSERT_TRUE(host.start());
    for (int frame = 0; frame < 5; ++frame) ASSERT_TRUE(host.runFrame());
    PlayLayer* layer = PlayLayer::running();
    ASSERT_NE(layer, nullptr);
    layer->beginCollisionBetweenTruckAndCop(layer->getTruckBody(), layer->getCopSprite(), true);
    for (int frame = 0; frame < 70; ++frame) ASSERT_TRUE(host.runFrame());
    EXPECT_NE(RunStart::report().find("ended: caught by the police"), std::string::npos) << RunStart::report();
    EXPECT_EQ(host.finish(), 0);
    EXPECT_NE(RunStart::report().find("ended: caught by the police"), std::string::npos);
}

// Quiet by default: a first launch (which builds the database) prints nothing
// headless; asked for everything, every line carries the one prefix and the
// mission migration's SQL shows as debug lines.
TEST(HostLogTest, QuietUnlessAskedAndEveryLineHasThePrefix) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> env;
        const char* mustShow;  // nullptr: nothing at all on standard error
    } cases[] = {
        {{}, {"RIDGEHAUL_LOG"}, nullptr},
        {{}, {"RIDGEHAUL_LOG=warning"}, nullptr},
        {{"--verbose"}, {"RIDGEHAUL_LOG"}, "ridgehaul: debug: sql = "},
        {{}, {"RIDGEHAUL_LOG=debug"}, "ridgehaul: debug: sql = "},
        {{}, {"RIDGEHAUL_LOG=info"}, "ridgehaul: 60 headless frames"},
        {{}, {"RIDGEHAUL_LOG=loud"}, "ridgehaul: warning: RIDGEHAUL_LOG=loud is not"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::vector<std::string> args = {"--headless", "--frames", "60", "--data-dir", dir.file("data")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        CommandResult r = runRidgehaul(args, dir.path(), c.env);
        const std::string what = c.env[0] + (c.args.empty() ? "" : " " + c.args[0]);
        EXPECT_EQ(r.status, 0) << what << "\n" << r.err;
        if (!c.mustShow) {
            EXPECT_EQ(r.err, "") << what;
            continue;
        }
        EXPECT_NE(r.err.find(c.mustShow), std::string::npos) << what << "\n" << r.err.substr(0, 2000);
        std::istringstream lines(r.err);
        for (std::string line; std::getline(lines, line);) ASSERT_EQ(line.rfind("ridgehaul: ", 0), 0u) << what << ": " << line;
    }
}
