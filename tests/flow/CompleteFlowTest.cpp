// The complete game in a real window: scripts of taps lead through every screen
// and overlay, and each one's screenshot must show that screen drawn. The
// notices of a new truck and a new location come with a rank-up, so each of
// those flows starts with the player's experience at the top of a rank.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "PngFile.h"
#include "RunCommand.h"
#include "shell/StoredSettings.h"
#include "TempDir.h"
#include "screens/UserInfoLayer.h"
#include "engine/io/SettingsStore.h"

namespace {

constexpr int kWidth = 960, kHeight = 640;

struct Flow {
    const char* name;    // the script's file stem and the screenshot folder
    int rank;            // the player's rank before the run
    float health;        // the truck's, below 100 the map offers the repair
    int rankAfter;       // the rank the run must reach
    std::size_t shots;   // at least this many screenshots in the script
};

const Flow kFlows[] = {
    // Everything, ranking up to 13, which brings in truck 5.
    {"complete-flow", 12, 50.0f, 13, 24},
    // Ranking up to 5, which opens location 2.
    {"new-location", 4, 100.0f, 5, 4},
};

void PrintTo(const Flow& flow, std::ostream* out) { *out << flow.name; }

// A player at `rank` with the most experience that rank holds, so any coin of
// the run ranks up; newsletter not signed up, monster truck not won.
void writeSave(const std::string& dataDir, const Flow& flow) {
    auto& store = engine::SettingsStore::shared();
    store.close();
    ASSERT_TRUE(store.open(dataDir + engine::SettingsStore::kFileName));
    store.setIntegerForKey(StoredSettings::kDefaultsVersion, 1);
    store.setIntegerForKey(StoredSettings::kXpLevel, flow.rank);
    store.setIntegerForKey(StoredSettings::kXp, UserInfoLayer::levelXpPoints(flow.rank + 1));
    store.setIntegerForKey(StoredSettings::kDollars, 5000);
    store.setIntegerForKey(StoredSettings::kCoins, 250000);
    store.setFloatForKey(StoredSettings::kHealth, flow.health);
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

class CompleteFlowTest : public testing::TestWithParam<Flow> {};

TEST_P(CompleteFlowTest, EveryScreenIsReachedByTapsAndDrawn) {
    const Flow& flow = GetParam();
    TempDir data;
    writeSave(data.path(), flow);
    const std::string script = std::string(RIDGEHAUL_FLOW_SCRIPTS) + flow.name + ".script";
    const std::string shots = std::string(RIDGEHAUL_SCREENSHOT_DIR) + flow.name + "/";
    std::filesystem::remove_all(shots);
    std::filesystem::create_directories(shots);
    const std::vector<std::string> files = screenshotsOf(script);
    ASSERT_GE(files.size(), flow.shots);

    CommandResult r = runRidgehaul({"--script", script, "--data-dir", data.path(), "--size",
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

    // The run really ranked the player up, so the notices shown were the game's own.
    auto& store = engine::SettingsStore::shared();
    store.close();
    ASSERT_TRUE(store.open(data.path() + engine::SettingsStore::kFileName));
    EXPECT_EQ(store.getIntegerForKey(StoredSettings::kXpLevel, 0), flow.rankAfter);
    store.close();
}

INSTANTIATE_TEST_SUITE_P(Flows, CompleteFlowTest, testing::ValuesIn(kFlows),
                         [](const testing::TestParamInfo<Flow>& info) {
                             std::string name = info.param.name;
                             std::erase(name, '-');
                             return name;
                         });

} // namespace
