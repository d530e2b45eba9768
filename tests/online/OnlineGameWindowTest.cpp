// The real game, in a window under Xvfb, as the real leaderboard service's client:
// it signs up on the leaderboard screen, drives a run whose experience the results
// screen submits, and then sees its rank and score from the service beside the
// players seeded into it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CurlTransport.h"
#include "DesktopServices.h"
#include "LocalStack.h"
#include "RunCommand.h"
#include "TempDir.h"
#include "bridges/online/OnlineLeaderboard.h"
#include "engine/io/SettingsStore.h"
#include "screens/UserInfoLayer.h"
#include "shell/NumberFormat.h"
#include "shell/StoredSettings.h"

namespace {

// Another player, signed up through the same client code from a folder of its own.
void seedPlayer(const std::string& url, const std::string& name, int score) {
    TempDir home;
    OnlineLeaderboard client(url, home.path());
    CurlTransport transport(client.service());
    OnlineLeaderboard::SignUp result = client.readCreateUser(transport.send(client.createUser("seed-" + name, name, score)));
    ASSERT_TRUE(result.ok) << name << ": " << result.message;
}

int storedInteger(const std::string& dataDir, const char* key) {
    auto& store = engine::SettingsStore::shared();
    store.close();
    EXPECT_TRUE(store.open(dataDir + engine::SettingsStore::kFileName));
    const int value = store.getIntegerForKey(key, -1);
    store.close();
    return value;
}

const char* kScript = R"(wait 2
expect-scene MainLayer
tap clickedLeaderboards
wait 2
expect-scene LeaderboardLayer
tap clickedLogin
wait 1.5
# The name offered is the system user's; confirming it signs up with the service.
tap clickedUsername
wait 3
expect-text rankLabel #2
screenshot signed-up.png
tap clickedClose
wait 2
expect-scene MainLayer
tap clickedPlay
wait 2
expect-scene MapLayer
tap loc1Menu
wait 2
expect-scene PrePlayLayer
tap clickedPlay
wait 2
expect-scene PlayLayer
tap playBtn
wait 1
hold accelBtn 12
# Backing into the police car ends the run; the results submit the experience.
hold 40 40 4
wait 1.8
expect-scene GameOverLayer
wait 2
tap clickedQuit
wait 2
expect-scene MapLayer
tap clickedLeaderboards
wait 3
expect-scene LeaderboardLayer
expect-text rankLabel #2
screenshot after-run.png
)";

} // namespace

TEST(OnlineGameWindowTest, SignsUpDrivesARunAndSeesItsRankFromTheService) {
    LocalStack stack(RIDGEHAUL_LEADERBOARD_STACK, RIDGEHAUL_BUILD_DIR);
    ASSERT_FALSE(stack.url().empty()) << stack.error() << "\n" << stack.output();
    seedPlayer(stack.url(), "Boulder", 50000);
    seedPlayer(stack.url(), "Pebble", 10);

    TempDir dir;
    const std::string data = dir.file("data") + "/";
    {
        // Rank 12 at its start: the run's experience cannot rank up, so no notice covers the results.
        std::filesystem::create_directories(data);
        auto& store = engine::SettingsStore::shared();
        store.close();
        ASSERT_TRUE(store.open(data + engine::SettingsStore::kFileName));
        store.setIntegerForKey(StoredSettings::kDefaultsVersion, 1);
        store.setIntegerForKey(StoredSettings::kXpLevel, 12);
        store.setIntegerForKey(StoredSettings::kXp, UserInfoLayer::levelXpPoints(12));
        ASSERT_TRUE(store.flushAndWait());
        store.close();
    }
    const int xpBefore = UserInfoLayer::levelXpPoints(12);
    const std::string script = writeFile(dir.file("online.script"), kScript);
    CommandResult r = runRidgehaul({"--script", script, "--size", "960x640", "--seed", "7", "--data-dir", data,
                                    "--leaderboard", stack.url()},
                                   dir.path());
    ASSERT_EQ(r.status, 0) << r.err;

    const int xpAfter = storedInteger(data, StoredSettings::kXp);
    EXPECT_GT(xpAfter, xpBefore) << "the run earned experience";
    const std::string name = DesktopServices::systemUserName();
    const std::string signedUp = readFile(dir.file("signed-up.json"));
    const std::string afterRun = readFile(dir.file("after-run.json"));
    for (const std::string& shown : {signedUp, afterRun}) {
        EXPECT_NE(shown.find("\"text\":\"Boulder\""), std::string::npos) << shown;
        EXPECT_NE(shown.find("\"text\":\"Pebble\""), std::string::npos) << shown;
        EXPECT_NE(shown.find("\"text\":\"" + name + "\""), std::string::npos) << shown;
        EXPECT_NE(shown.find("\"text\":\"50,000\""), std::string::npos) << shown;
    }
    EXPECT_NE(signedUp.find("\"text\":\"" + numberWithCommas(xpBefore) + "\""), std::string::npos) << signedUp;
    // The service counted the run: the score it ranks is the game's new experience.
    EXPECT_NE(afterRun.find("\"text\":\"" + numberWithCommas(xpAfter) + "\""), std::string::npos) << afterRun;

    // And the service says so itself, on its public list.
    OnlineLeaderboard reader(stack.url(), dir.file("reader") + "/");
    CurlTransport transport(reader.service());
    OnlineLeaderboard::Board board = reader.readLeaderboard(transport.send(reader.leaderboard()));
    ASSERT_TRUE(board.ok) << board.message;
    ASSERT_EQ(board.rows.size(), 3u);
    EXPECT_EQ(board.rows[1].username, name);
    EXPECT_EQ(board.rows[1].score, xpAfter);
    EXPECT_EQ(board.rows[1].rank, 2);
    // The secret signed the requests but is nowhere in the log the game wrote.
    EXPECT_EQ(r.err.find("secret"), std::string::npos) << r.err;
}
