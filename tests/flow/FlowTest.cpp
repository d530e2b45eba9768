// The first-session script played headless: the same touches and screens as the
// window test, stepped as fast as the machine allows, so the sanitizer build
// checks the whole flow for leaks and stale pointers.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "RunCommand.h"
#include "TempDir.h"
#include "engine/io/SettingsStore.h"
#include "screens/UserInfoLayer.h"
#include "shell/StoredSettings.h"

TEST(FlowTest, FromTheMainMenuThroughTheMapAndShowroomIntoARunAndBack) {
    TempDir dir;
    // Headless runs draw nothing, so the script's screenshots are left out.
    std::ifstream in(RIDGEHAUL_TEST_FIXTURES "/menus-to-run.txt");
    ASSERT_TRUE(in) << "no script";
    std::ostringstream script;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("screenshot", 0) != 0) script << line << '\n';
    std::string path = writeFile(dir.file("flow.txt"), script.str());

    CommandResult r = runRidgehaul({"--headless", "--script", path, "--seed", "7", "--data-dir", dir.file("data")},
                                   dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Run quit from the pause overlay"), std::string::npos) << r.err;
    // Every screen that was left went away.
    for (const char* gone : {"deleting main layer", "destroy map layer", "destroy preplaylayer"})
        EXPECT_NE(r.err.find(gone), std::string::npos) << gone;
}

// Where the keyboard's focus starts on every screen and overlay, and a few
// moves and ways back, for a player at rank 12 with a damaged truck and the
// newsletter not signed up (so the map offers the repair and location 5 asks for
// the sign-up): always the way on, never a buy or unlock button.
TEST(FlowTest, TheFocusStartsOnEveryScreensWayOn) {
    TempDir dir, data;
    auto& store = engine::SettingsStore::shared();
    store.close();
    ASSERT_TRUE(store.open(data.path() + engine::SettingsStore::kFileName));
    store.setIntegerForKey(StoredSettings::kXpLevel, 12);
    store.setIntegerForKey(StoredSettings::kXp, UserInfoLayer::levelXpPoints(13));
    store.setIntegerForKey(StoredSettings::kDollars, 5000);
    store.setIntegerForKey(StoredSettings::kCoins, 250000);
    store.setFloatForKey(StoredSettings::kHealth, 50.0f);
    store.setBoolForKey(StoredSettings::kNewsletterEmail, false);
    ASSERT_TRUE(store.flush());
    store.close();

    CommandResult r = runRidgehaul({"--headless", "--script", RIDGEHAUL_TEST_FIXTURES "/focus-tour.txt", "--data-dir",
                                    data.path()},
                                   dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
}
