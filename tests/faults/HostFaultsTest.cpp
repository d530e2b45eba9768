// A host that takes every request and never answers: each request leaves a line,
// the game goes on running frames with no screen waiting on it, nothing stored
// changes, and an answer that turns up much later still lands.
#include <gtest/gtest.h>

#include "EngineTest.h"
#include "bridges/FacebookX.h"
#include "bridges/HostCallbacks.h"
#include "bridges/HostMethods.h"
#include "bridges/Newsletter.h"
#include "RecordingHostChannel.h"
#include "RecordingScreens.h"
#include "bridges/Scoreoid.h"
#include "engine/core/Log.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {

// Counts the frames the game runs.
class FrameCounter : public engine::Node {
public:
    static FrameCounter* create() {
        auto* node = new FrameCounter();
        node->autorelease();
        node->scheduleUpdate();
        return node;
    }
    void update(float) override { ++frames; }
    int frames = 0;
};

struct Request {
    const char* line;    // the line the request leaves
    const char* method;  // the host method it reaches
    void (*ask)();
};

const Request kRequests[] = {
    {"calling openShare", HostMethods::kBridgeName, [] { FacebookX::sharedInstance()->openShare(); }},
    {"calling loadUserInfo", HostMethods::kBridgeName, [] { FacebookX::sharedInstance()->loadUserInfo(); }},
    {"calling createUser", "createUser", [] { Scoreoid::sharedInstance()->createUser("1700000000", "hauler", 900); }},
    {"calling loadUserRank", "loadUserRank", [] { Scoreoid::sharedInstance()->loadUserRank("hauler"); }},
    {"calling loadLeaderboard", "loadLeaderboard", [] { Scoreoid::sharedInstance()->loadLeaderboard(); }},
    {"calling deleteUser", "deleteUser",
     [] { Scoreoid::sharedInstance()->deleteUser(std::string("1700000000"), "hauler"); }},
    {"calling subscribeEmail", "subscribeEmail",
     [] { Newsletter::sharedInstance()->subscribeEmail("driver@example.org"); }},
};

class SilentHostTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        screens.registerAll(true);
        auto& store = engine::SettingsStore::shared();
        store.setIntegerForKey("coins", 2600);
        store.setBoolForKey("truck7_unlocked", false);
        store.setStringForKey("scoreoid_id", "1700000000");
        ASSERT_TRUE(store.flush());
    }
    void TearDown() override {
        screens.registerAll(false);
        FacebookX::destroyInstance();
        EngineTest::TearDown();
    }
    RecordingHostChannel host;  // records, never answers
    RecordingScreens screens;
};

} // namespace

TEST_F(SilentHostTest, EveryRequestLeavesALineAndTheGameRunsOn) {
    FrameCounter* counter = FrameCounter::create();
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(counter);
    engine::Director::shared().runWithScene(scene);

    engine::LogCapture log;
    for (const Request& request : kRequests) {
        request.ask();
        EXPECT_TRUE(log.contains(request.line)) << request.line;
        ASSERT_FALSE(host.calls().empty());
        EXPECT_EQ(host.calls().back().method, request.method);
    }
    EXPECT_EQ(host.calls().size(), std::size(kRequests));
    // A minute of play with no answer.
    stepFrames(3600);
    EXPECT_EQ(counter->frames, 3600);
    EXPECT_TRUE(screens.events.empty()) << screens.events.front();

    engine::SettingsStore stored;
    ASSERT_TRUE(stored.open(dataDir.file(engine::SettingsStore::kFileName)));
    EXPECT_EQ(stored.getIntegerForKey("coins", 0), 2600);
    EXPECT_FALSE(stored.getBoolForKey("truck7_unlocked", true));
    EXPECT_EQ(stored.getStringForKey("scoreoid_id", ""), "1700000000");

    // The answers, long after: the share still unlocks the truck, coins still add up.
    HostCallbacks::fbShareSuccess();
    HostCallbacks::addCoins(150);
    engine::SettingsStore later;
    ASSERT_TRUE(later.open(dataDir.file(engine::SettingsStore::kFileName)));
    EXPECT_TRUE(later.getBoolForKey("truck7_unlocked", false));
    EXPECT_EQ(later.getIntegerForKey("coins", 0), 2750);
}
