// The game played without the mouse in a real window under Xvfb: one script
// with keys only, one with a controller only.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "PngFile.h"
#include "RunCommand.h"
#include "TempDir.h"

namespace {
struct Shot {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
};
} // namespace

namespace {
// Pixels drawn in the focus outline's colour.
std::size_t focusPixels(const Shot& shot) {
    std::size_t count = 0;
    for (std::size_t i = 0; i + 3 < shot.pixels.size(); i += 4)
        if (shot.pixels[i] == 255 && shot.pixels[i + 1] == 214 && shot.pixels[i + 2] == 0) ++count;
    return count;
}

// The miles the log line of a run quit from the pause overlay names, or -1.
double milesWhenQuit(const std::string& err) {
    const char* line = "Run quit from the pause overlay after ";
    auto at = err.find(line);
    if (at == std::string::npos) return -1;
    return std::atof(err.c_str() + at + std::strlen(line));
}
} // namespace

// Without the mouse: one script with keys only, one with a controller only, each
// from the main menu into a driven run, paused and quit, then signed up on the
// leaderboard with a typed name (the script checks the name on the board) and
// the credits read to the end. Every screenshot shows the focus outline, and
// the run went some way.
struct NoMouseCase {
    const char* script;
    const char* prefix;
};

class NoMouseFlowTest : public ::testing::TestWithParam<NoMouseCase> {};

TEST_P(NoMouseFlowTest, PlaysFromTheMenuIntoARunAndOutShowingTheFocus) {
    const NoMouseCase& c = GetParam();
    TempDir data;
    // A fresh save that holds one of each power-up; the run fires nitrous by key or button.
    writeFile(data.path() + "/settings.json",
              R"({"coins": 0, "defaultsVersion": 1, "dollars": 0, "nitrous": 1, "doubler": 1, "wrenchs": 1,)"
              R"( "xp": 0, "xplevel": 1})");
    // The screenshots stay in screenshots/<script name>/ of this build folder, to be looked at.
    const std::string shots = std::string(RIDGEHAUL_SCREENSHOT_DIR) + c.prefix + "/";
    std::filesystem::remove_all(shots);
    std::filesystem::create_directories(shots);
    CommandResult r = runRidgehaul({"--script", std::string(RIDGEHAUL_FLOW_SCRIPTS) + c.script, "--size", "960x640",
                                    "--seed", "7", "--data-dir", data.path()},
                                   shots);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GT(milesWhenQuit(r.err), 0.05) << r.err;
    const std::string saved = readFile(data.path() + "/settings.json");
    EXPECT_NE(saved.find("\"nitrous\": 0"), std::string::npos) << "nitrous not fired: " << saved;
    EXPECT_NE(saved.find("\"doubler\": 1"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"wrenchs\": 1"), std::string::npos) << saved;
    for (const char* name : {"01-main", "02-map", "03-pre-play-carousel", "04-shop", "06-pause", "07-pause-quit",
                             "12-leave"}) {
        SCOPED_TRACE(name);
        Shot shot;
        std::string error;
        ASSERT_TRUE(PngFile::read(shots + c.prefix + "-" + name + ".png", shot.width, shot.height,
                                  shot.pixels, error))
            << error;
        // An outline some 6 pixels wide around a button.
        EXPECT_GT(focusPixels(shot), 600u);
    }
}

INSTANTIATE_TEST_SUITE_P(KeysOrController, NoMouseFlowTest,
                         ::testing::Values(NoMouseCase{"keys-only.script", "keys"}, NoMouseCase{"pad-only.script", "pad"}),
                         [](const ::testing::TestParamInfo<NoMouseCase>& info) { return std::string(info.param.prefix); });
