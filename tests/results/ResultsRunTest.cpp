// A scripted run of the whole program, headless: the police end it and the
// results screen settles it once.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <regex>

#include "RunCommand.h"
#include "TempDir.h"
#include "engine/io/SettingsStore.h"

namespace {

// Play on the power-up shop, hold forward past the first checkpoint, then let go
// until the police car catches the truck; on the results Quit leads to the map.
constexpr const char* kCaughtScript =
    "wait 1\n"
    "tap clickedPlay\n"
    "wait 1\n"
    "hold accelBtn 12\n"
    "wait 40\n"
    "expect-scene GameOverLayer\n"
    "wait 3\n"
    "tap clickedQuit\n"
    "wait 1\n"
    "expect-scene MapLayer\n";

int recordRows(const std::string& dbPath, float& distance) {
    sqlite3* db = nullptr;
    int rows = -1;
    if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "select count(*), max(distance) from records", -1, &statement, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            rows = sqlite3_column_int(statement, 0);
            distance = static_cast<float>(sqlite3_column_double(statement, 1));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

TEST(ResultsRunTest, ACaughtRunEndsOnTheResultsWithTheCoinsBankedOnce) {
    TempDir dir;
    const std::string data = dir.file("data");
    std::string script = writeFile(dir.file("caught.txt"), kCaughtScript);
    CommandResult r = runRidgehaul({"--headless", "--run", "1:1", "--script", script, "--seed", "1", "--data-dir", data},
                                   dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    std::smatch m;
    const std::regex report(R"(run: ([0-9.]+) miles, (\d+) coins, \d+ checkpoints, [0-9.]+ s, ended: caught by the police)");
    ASSERT_TRUE(std::regex_search(r.out, m, report)) << r.out;
    const float miles = std::stof(m[1]);
    const int coins = std::stoi(m[2]);
    EXPECT_GT(miles, 0.0f);
    EXPECT_GT(coins, 0);  // this seed's run delivers cargo at its first checkpoint

    // The store as the program left it.
    auto& store = engine::SettingsStore::shared();
    ASSERT_TRUE(store.open(data + "/" + engine::SettingsStore::kFileName));
    EXPECT_EQ(store.getIntegerForKey("coins", -1), coins);
    const int missionsPaid = store.getIntegerForKey("dollars", 0);
    EXPECT_EQ(store.getIntegerForKey("xp", -1), static_cast<int>(coins * 0.75) + 25 * missionsPaid);
    store.close();

    float best = 0;
    EXPECT_EQ(recordRows(data + "/ridgehaul.db", best), 1);
    EXPECT_NEAR(best, miles, 0.01f);
}

// Experience a few points short of the largest integer: the run's coins take it to
// the limit, where it stays, and the results screen still comes up and settles.
TEST(ResultsRunTest, ARunAtTheLargestExperienceStillReachesItsResults) {
    TempDir dir;
    const std::string data = dir.file("data");
    std::filesystem::create_directories(data);
    writeFile(data + "/settings.json", "{\"defaultsVersion\": 1, \"xp\": 2147483642, \"xplevel\": 1}\n");
    std::string script = writeFile(dir.file("caught.txt"), kCaughtScript);
    // A settlement that never ends would hang the program; stop it instead.
    CommandResult r = runRidgehaul({"60", RIDGEHAUL_BINARY, "--headless", "--run", "1:1", "--script", script,
                                    "--seed", "1", "--data-dir", data},
                                   dir.path(), {"RIDGEHAUL_LOG=debug"}, "/usr/bin/timeout");
    ASSERT_EQ(r.status, 0) << r.err;
    auto& store = engine::SettingsStore::shared();
    ASSERT_TRUE(store.open(data + "/" + engine::SettingsStore::kFileName));
    EXPECT_GT(store.getIntegerForKey("coins", -1), 0);
    EXPECT_EQ(store.getIntegerForKey("xp", -1), std::numeric_limits<int>::max());
    const int rank = store.getIntegerForKey("xplevel", -1);
    store.close();
    // The rank is the highest one whose threshold the limit passes.
    EXPECT_GT(rank, 1000);
    EXPECT_LT(rank, 100000);
}

} // namespace
