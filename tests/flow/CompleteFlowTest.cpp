// The complete game in a real window: scripts of taps lead through every screen
// and overlay, and each one's screenshot must show that screen drawn. The
// notices of a new truck and a new location come with a rank-up, so each of
// those flows starts with the player's experience at the top of a rank.
//
// Every screenshot is also read as a player reads it, at the phone shapes the
// game is laid out for (3:2, 16:9, 4:3): each visible text stands out from what
// is around it by the usual accessibility measure, 4.5:1 in relative luminance,
// and each panel sits inside the frame with a margin and off the driving HUD.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "PngFile.h"
#include "RunCommand.h"
#include "shell/StoredSettings.h"
#include "shell/Truck.h"
#include "TempDir.h"
#include "screens/UserInfoLayer.h"
#include "engine/io/SettingsStore.h"

namespace {

struct FrameSize {
    int width, height;
};
const FrameSize kSizes[] = {{960, 640}, {1136, 640}, {1024, 768}};

struct Flow {
    const char* name;    // the script's file stem and the screenshot folder
    int rank;            // the player's rank before the run
    float health;        // the truck's, below 100 the map offers the repair
    int rankAfter;       // the rank the run must reach
    std::size_t shots;   // at least this many screenshots in the script
    // The dollars spent on truck 8's unlock leave none for a wrench, so the shop
    // shows a price that cannot be paid and a refused press.
    bool dollarsForTheUnlockOnly;
};

const Flow kFlows[] = {
    // Everything, ranking up to 13, which brings in truck 5.
    {"complete-flow", 12, 50.0f, 13, 25, true},
    // Ranking up to 5, which opens location 2.
    {"new-location", 4, 100.0f, 5, 4, false},
};

using FlowAt = std::tuple<Flow, FrameSize>;

std::string sizeName(const FrameSize& size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

// A player at `rank` with the most experience that rank holds, so any coin of
// the run ranks up; newsletter not signed up, monster truck not won.
void writeSave(const std::string& dataDir, const Flow& flow) {
    auto& store = engine::SettingsStore::shared();
    store.close();
    ASSERT_TRUE(store.open(dataDir + engine::SettingsStore::kFileName));
    store.setIntegerForKey(StoredSettings::kDefaultsVersion, 1);
    store.setIntegerForKey(StoredSettings::kXpLevel, flow.rank);
    store.setIntegerForKey(StoredSettings::kXp, UserInfoLayer::levelXpPoints(flow.rank + 1));
    store.setIntegerForKey(StoredSettings::kDollars, flow.dollarsForTheUnlockOnly ? Truck(8).unlockPrice : 5000);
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

// ---------------------------------------------------------------- reading a screenshot

struct Image {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    // Row 0 of the pixels is the frame's bottom row, as the frame buffer has it; y counts from the top.
    const std::uint8_t* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(h - 1 - y) * w + x) * 4]; }
};

double channel(std::uint8_t c) {
    const double s = c / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

double luminance(const std::uint8_t* p) { return 0.2126 * channel(p[0]) + 0.7152 * channel(p[1]) + 0.0722 * channel(p[2]); }

double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

struct Box {
    int x0, y0, x1, y1;  // pixels, x1 and y1 past the end
};

// The label's rectangle clipped to the image; empty when it is off the frame.
Box boxOf(const rapidjson::Value& r, const Image& image) {
    Box b{static_cast<int>(std::floor(r["x"].GetDouble())), static_cast<int>(std::floor(r["y"].GetDouble())),
          static_cast<int>(std::ceil(r["x"].GetDouble() + r["w"].GetDouble())),
          static_cast<int>(std::ceil(r["y"].GetDouble() + r["h"].GetDouble()))};
    b.x0 = std::clamp(b.x0, 0, image.w);
    b.x1 = std::clamp(b.x1, 0, image.w);
    b.y0 = std::clamp(b.y0, 0, image.h);
    b.y1 = std::clamp(b.y1, 0, image.h);
    return b;
}

// How well a label reads. What lies just around its rectangle (a band one point
// wide) is its background, the median of its luminance. The text's ink is every
// pixel inside that visibly differs from it (by 1.5:1 or more), in two groups:
// lighter than the background and darker (an outlined text has its fill in one
// and its outline in the other). Each group's strokes, the upper quarter of its
// contrasts past the soft edges, is measured; the better group is the one the
// text is read by. Nothing measured (0) when a group has too few pixels.
struct Reading {
    double light = 0, dark = 0;
};

double strokes(std::vector<double>& ink) {
    if (ink.size() < 10) return 0;
    const std::size_t core = ink.size() * 3 / 4;
    std::nth_element(ink.begin(), ink.begin() + core, ink.end());
    return ink[core];
}

Reading labelContrast(const Image& image, const Box& b, int band) {
    std::vector<double> around, light, dark;
    for (int y = b.y0 - band; y < b.y1 + band; ++y)
        for (int x = b.x0 - band; x < b.x1 + band; ++x) {
            if (x < 0 || y < 0 || x >= image.w || y >= image.h) continue;
            const bool inside = x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1;
            if (!inside) around.push_back(luminance(image.at(x, y)));
        }
    if (around.empty()) return {};
    std::nth_element(around.begin(), around.begin() + around.size() / 2, around.end());
    const double background = around[around.size() / 2];
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) {
            const double l = luminance(image.at(x, y));
            if (double c = contrast(l, background); c >= 1.5) (l > background ? light : dark).push_back(c);
        }
    return {strokes(light), strokes(dark)};
}

bool overlaps(const rapidjson::Value& a, const rapidjson::Value& b) {
    return a["x"].GetDouble() < b["x"].GetDouble() + b["w"].GetDouble() &&
           b["x"].GetDouble() < a["x"].GetDouble() + a["w"].GetDouble() &&
           a["y"].GetDouble() < b["y"].GetDouble() + b["h"].GetDouble() &&
           b["y"].GetDouble() < a["y"].GetDouble() + a["h"].GetDouble();
}

constexpr double kMinContrast = 4.5;
// Dimmed on purpose: goods the player cannot afford are shown at 50 of 255.
constexpr int kDimmedOpacity = 128;

// Every visible text of the screenshot reads at 4.5:1 or better.
void expectReadable(const Image& image, const rapidjson::Document& inventory) {
    const double scale = inventory["contentScale"].GetDouble();
    const int band = std::max(1, static_cast<int>(std::lround(scale)));
    for (const rapidjson::Value& label : inventory["labels"].GetArray()) {
        if (label["opacity"].GetInt() < kDimmedOpacity) continue;
        const Box b = boxOf(label, image);
        // Caught shrunk to almost nothing by a timeline: not there to be read yet.
        if (b.x1 - b.x0 < 4 * scale || b.y1 - b.y0 < 4 * scale) continue;
        const std::string what = std::string("text \"") + label["text"].GetString() + "\" at " +
                                 std::to_string(b.x0) + "," + std::to_string(b.y0) + " " + std::to_string(b.x1 - b.x0) +
                                 "x" + std::to_string(b.y1 - b.y0);
        const Reading reading = labelContrast(image, b, band);
        const double outline = label["outline"].GetDouble();
        // Outlined text may be read by its outline, when that is 2 pixels wide or more at the "hd" art.
        const bool outlineCounts = outline > 0 && (scale < 2 || outline >= 2.0);
        const double best = std::max(reading.light, reading.dark);
        const bool byFill = outline > 0 ? reading.light >= kMinContrast : best >= kMinContrast;
        const bool byOutline = outlineCounts && reading.dark >= kMinContrast;
        EXPECT_TRUE(byFill || byOutline) << what << ": lighter ink " << reading.light << ", darker ink "
                                         << reading.dark << ", outline " << outline << " px";
    }
}

// Panels sit inside the frame with a margin and leave the HUD's readouts free.
void expectPanelsInside(const rapidjson::Document& inventory) {
    const double margin = 2 * inventory["contentScale"].GetDouble();
    const double w = inventory["width"].GetDouble(), h = inventory["height"].GetDouble();
    for (const rapidjson::Value& panel : inventory["panels"].GetArray()) {
        const double x = panel["x"].GetDouble(), y = panel["y"].GetDouble();
        const double right = x + panel["w"].GetDouble(), bottom = y + panel["h"].GetDouble();
        const std::string where = std::string(panel["frame"].GetString()) + " at " + std::to_string(int(x)) + "," +
                                  std::to_string(int(y)) + " to " + std::to_string(int(right)) + "," +
                                  std::to_string(int(bottom));
        EXPECT_GE(x, margin) << where;
        EXPECT_GE(y, margin) << where;
        EXPECT_LE(right, w - margin) << where;
        EXPECT_LE(bottom, h - margin) << where;
        for (const rapidjson::Value& readout : inventory["hud"].GetArray())
            EXPECT_FALSE(overlaps(panel, readout)) << where << " covers the HUD's " << readout["name"].GetString();
    }
}

class CompleteFlowTest : public testing::TestWithParam<FlowAt> {};

TEST_P(CompleteFlowTest, EveryScreenIsReachedByTapsDrawnAndReadable) {
    const Flow& flow = std::get<0>(GetParam());
    const FrameSize size = std::get<1>(GetParam());
    const int kWidth = size.width, kHeight = size.height;
    TempDir data;
    writeSave(data.path(), flow);
    const std::string script = std::string(RIDGEHAUL_FLOW_SCRIPTS) + flow.name + ".script";
    const std::string shots = std::string(RIDGEHAUL_SCREENSHOT_DIR) + flow.name + "-" + sizeName(size) + "/";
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

        const std::string inventoryFile = shots + file.substr(0, file.size() - 4) + ".json";
        std::ifstream in(inventoryFile);
        ASSERT_TRUE(in) << "no inventory " << inventoryFile;
        std::stringstream text;
        text << in.rdbuf();
        rapidjson::Document inventory;
        inventory.Parse(text.str().c_str());
        ASSERT_FALSE(inventory.HasParseError()) << inventoryFile;
        Image image{w, h, std::move(pixels)};
        expectReadable(image, inventory);
        expectPanelsInside(inventory);
        previous = std::move(image.rgba);
    }

    // The run really ranked the player up, so the notices shown were the game's own.
    auto& store = engine::SettingsStore::shared();
    store.close();
    ASSERT_TRUE(store.open(data.path() + engine::SettingsStore::kFileName));
    EXPECT_EQ(store.getIntegerForKey(StoredSettings::kXpLevel, 0), flow.rankAfter);
    store.close();
}

INSTANTIATE_TEST_SUITE_P(Flows, CompleteFlowTest, testing::Combine(testing::ValuesIn(kFlows), testing::ValuesIn(kSizes)),
                         [](const testing::TestParamInfo<FlowAt>& info) {
                             std::string name = std::get<0>(info.param).name;
                             std::erase(name, '-');
                             return name + "_" + sizeName(std::get<1>(info.param));
                         });

} // namespace
