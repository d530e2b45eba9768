// The complete game in a real window: a script of taps leads through every
// screen and overlay, and each one's screenshot must show that screen drawn.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "PngFile.h"
#include "RunCommand.h"
#include "StoredSettings.h"
#include "TempDir.h"
#include "engine/io/SettingsStore.h"

namespace {

constexpr int kWidth = 960, kHeight = 640;

// A player some way in whose truck is damaged (so the map offers the repair),
// who has not signed up for the newsletter nor won the monster truck.
void writeSave(const std::string& dataDir) {
    auto& store = engine::SettingsStore::shared();
    store.close();
    store.open(dataDir + engine::SettingsStore::kFileName);
    store.setIntegerForKey(StoredSettings::kDefaultsVersion, 1);
    store.setIntegerForKey(StoredSettings::kXpLevel, 12);
    store.setIntegerForKey(StoredSettings::kDollars, 5000);
    store.setIntegerForKey(StoredSettings::kCoins, 250000);
    store.setFloatForKey(StoredSettings::kHealth, 50.0f);
    store.setBoolForKey(StoredSettings::kNewsletterEmail, false);
    ASSERT_TRUE(store.flush());
    store.close();
}

// The files the script's screenshot lines write, in order.
std::vector<std::string> screenshotsOf(const std::string& script) {
    std::ifstream in(script);
    std::vector<std::string> files;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string verb, file;
        if (words >> verb >> file && verb == "screenshot") files.push_back(file);
    }
    return files;
}

std::size_t coloursIn(const std::vector<std::uint8_t>& rgba) {
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i + 3 < rgba.size() && colours.size() < 1000; i += 4 * 7)
        colours.insert(rgba[i] | rgba[i + 1] << 8 | rgba[i + 2] << 16);
    return colours.size();
}

} // namespace

TEST(CompleteFlowTest, EveryScreenIsReachedByTapsAndDrawn) {
    TempDir data;
    writeSave(data.path());
    const std::string shots = RIDGEHAUL_SCREENSHOT_DIR;
    std::filesystem::remove_all(shots);
    std::filesystem::create_directories(shots);
    const std::vector<std::string> files = screenshotsOf(RIDGEHAUL_FLOW_SCRIPT);
    ASSERT_GE(files.size(), 15u);

    CommandResult r = runRidgehaul({"--script", RIDGEHAUL_FLOW_SCRIPT, "--data-dir", data.path(), "--size",
                                    std::to_string(kWidth) + "x" + std::to_string(kHeight)},
                                   shots);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("running headless"), std::string::npos) << "no window was opened";

    std::vector<std::uint8_t> previous;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        int w = 0, h = 0;
        std::vector<std::uint8_t> pixels;
        std::string error;
        ASSERT_TRUE(PngFile::read(shots + file, w, h, pixels, error)) << error;
        EXPECT_EQ(w, kWidth);
        EXPECT_EQ(h, kHeight);
        // A drawn screen has art on it, not a cleared frame, and is not the one before.
        EXPECT_GT(coloursIn(pixels), 50u);
        EXPECT_NE(pixels, previous) << "looks exactly like the screenshot before it";
        previous = std::move(pixels);
    }
}
