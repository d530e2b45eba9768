// Named keys from the platform to the screens that registered for them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/KeyDispatcher.h"

using engine::KeyDispatcher;

class KeyDispatcherTest : public ::testing::Test {
protected:
    // The handler keeps its own copy of the name and writes to the fixture's log, so one log shows
    // the order of calls across handlers: recordAs("screen") called with true adds "screen down".
    KeyDispatcher::Handler recordAs(const std::string& who) {
        return [this, who](bool down) { log.push_back(who + (down ? " down" : " up")); };
    }
    KeyDispatcher keys;
    std::vector<std::string> log;
    // Only the addresses count: they are the owners that removeHandlers matches on.
    int screen = 0, overlay = 0;
};

TEST_F(KeyDispatcherTest, TheLatestHandlerOfANameTakesTheKey) {
    keys.addHandler(&screen, "back", recordAs("screen"));
    keys.addHandler(&overlay, "back", recordAs("overlay"));
    EXPECT_TRUE(keys.keyDown("back"));
    EXPECT_TRUE(keys.keyUp("back"));
    // Removing the newer owner hands the name back to the older one, without registering it again.
    keys.removeHandlers(&overlay);
    keys.keyDown("back");
    keys.keyUp("back");
    EXPECT_EQ(log, (std::vector<std::string>{"overlay down", "overlay up", "screen down", "screen up"}));
}

TEST_F(KeyDispatcherTest, AReleaseGoesWhereThePressWent) {
    keys.addHandler(&screen, "forward", recordAs("screen"));
    keys.keyDown("forward");
    // The overlay is now the latest handler, yet the release must still go to the screen, or the
    // screen would hold the key for good.
    keys.addHandler(&overlay, "forward", recordAs("overlay"));
    keys.keyUp("forward");
    EXPECT_EQ(log, (std::vector<std::string>{"screen down", "screen up"}));
}

TEST_F(KeyDispatcherTest, RepeatsAndStrayReleasesAreIgnored) {
    keys.addHandler(&screen, "forward", recordAs("screen"));
    EXPECT_TRUE(keys.keyDown("forward"));
    // A second press without a release is what a keyboard's auto-repeat sends. It returns false
    // and reaches no handler, so the log ends with two entries.
    EXPECT_FALSE(keys.keyDown("forward"));
    EXPECT_TRUE(keys.isKeyDown("forward"));
    EXPECT_TRUE(keys.keyUp("forward"));
    EXPECT_FALSE(keys.keyUp("forward"));
    EXPECT_FALSE(keys.isKeyDown("forward"));
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(KeyDispatcherTest, KeysWithoutHandlersAreStillTracked) {
    // The result says whether a handler took the press; the key counts as down either way.
    EXPECT_FALSE(keys.keyDown("select"));
    EXPECT_TRUE(keys.isKeyDown("select"));
    // A handler that arrives while the key is down does not get a lone release.
    keys.addHandler(&screen, "select", recordAs("screen"));
    EXPECT_FALSE(keys.keyUp("select"));
    EXPECT_TRUE(log.empty());
}

TEST_F(KeyDispatcherTest, AHandlerRemovedWhileHoldingGetsNoRelease) {
    keys.addHandler(&screen, "reverse", recordAs("screen"));
    keys.keyDown("reverse");
    keys.removeHandlers(&screen);
    EXPECT_FALSE(keys.keyUp("reverse"));
    EXPECT_EQ(log, (std::vector<std::string>{"screen down"}));
}

TEST_F(KeyDispatcherTest, AHandlerMayRemoveItselfWhileRunning) {
    keys.addHandler(&overlay, "back", [this](bool down) {
        log.push_back(down ? "overlay closes" : "overlay up");
        // The handler unregisters itself in the middle of its own call, so keyDown must cope with
        // the entry going away. The log is written first, while the captures are certain to exist.
        if (down) keys.removeHandlers(&overlay);
    });
    keys.addHandler(&screen, "select", recordAs("screen"));
    keys.keyDown("back");
    keys.keyUp("back");
    EXPECT_FALSE(keys.hasHandler("back"));
    EXPECT_TRUE(keys.hasHandler("select"));
    EXPECT_EQ(log, (std::vector<std::string>{"overlay closes"}));
}

TEST_F(KeyDispatcherTest, ReleaseAllLetsGoOfEveryHeldKey) {
    keys.addHandler(&screen, "forward", recordAs("forward"));
    keys.addHandler(&screen, "tiltUp", recordAs("tiltUp"));
    keys.keyDown("forward");
    keys.keyDown("tiltUp");
    keys.releaseAll();
    EXPECT_FALSE(keys.isKeyDown("forward"));
    EXPECT_FALSE(keys.isKeyDown("tiltUp"));
    // Held keys are let go through ordinary "up" calls, here in the order they were pressed.
    EXPECT_EQ(log, (std::vector<std::string>{"forward down", "tiltUp down", "forward up", "tiltUp up"}));
}
