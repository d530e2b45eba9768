// The desktop program in a window under Xvfb, driven by scripts as a player
// would, with the desktop's own services answering: the leaderboard, the
// newsletter and the monster-truck share.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "DesktopServices.h"
#include "shell/NumberFormat.h"
#include "RunCommand.h"
#include "TempDir.h"
#include "engine/io/SettingsStore.h"

namespace {

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(RIDGEHAUL_TEST_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class PlayerFlowsTest : public ::testing::Test {
protected:
    CommandResult play(const std::string& script) {
        std::string file = writeFile(dir.file("script.txt"), script);
        return runRidgehaul({"--script", file, "--size", "960x640", "--seed", "7", "--data-dir", dir.file("data")},
                            dir.path());
    }
    // What the game stored, read back from the data directory after the program has ended.
    engine::SettingsStore saved() {
        engine::SettingsStore store;
        EXPECT_TRUE(store.open(dir.file("data") + "/settings.json"));
        return store;
    }
    TempDir dir;
};

TEST_F(PlayerFlowsTest, APlayerSignsUpPlaysARunAndFindsTheScore) {
    const std::string name = DesktopServices::systemUserName();
    CommandResult first = play(replaced(fixture("signup-and-run.txt"), "@NAME@", name));
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.err.find("Run over"), std::string::npos) << first.err;

    // Whatever the run earned, the table shows the experience total the game keeps.
    engine::SettingsStore store = saved();
    EXPECT_EQ(store.getStringForKey("scoreoid_username", ""), name);
    const std::string score = numberWithCommas(store.getIntegerForKey("xp", 0));

    CommandResult second = play(replaced(replaced(fixture("find-score.txt"), "@NAME@", name), "@SCORE@", score));
    ASSERT_EQ(second.status, 0) << second.err;
    // Unlinked and joined again: signed up, with the board's score for the new user.
    store = saved();
    EXPECT_EQ(store.getStringForKey("scoreoid_username", ""), name);
    EXPECT_EQ(store.getIntegerForKey("scoreoid_score", -1), store.getIntegerForKey("xp", 0));
}

TEST_F(PlayerFlowsTest, SubscribingToTheNewsletterOpensTheFifthLocation) {
    CommandResult result = play(fixture("subscribe.txt"));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(saved().getBoolForKey("newsletter_email", false));
    // The address went to the service and nowhere else.
    EXPECT_EQ(result.err.find("sam@example.org"), std::string::npos);
    EXPECT_EQ(result.out.find("sam@example.org"), std::string::npos);
}

TEST_F(PlayerFlowsTest, SharingUnlocksTheMonsterTruckOnTheSpot) {
    CommandResult result = play(fixture("share-monster-truck.txt"));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(saved().getBoolForKey("truck7_unlocked", false));
}

} // namespace
