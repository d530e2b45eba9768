// The game played from its first screen into a run and back, in a real window
// under Xvfb, by touches on named buttons.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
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

// The share of pixels (0..1) that differ clearly between two shots of one size.
double changedShare(const Shot& a, const Shot& b) {
    std::size_t changed = 0;
    for (std::size_t i = 0; i + 3 < a.pixels.size(); i += 4) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d += std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c]));
        if (d > 48) ++changed;
    }
    return static_cast<double>(changed) / static_cast<double>(a.pixels.size() / 4);
}

TEST(FlowWindowTest, FromTheMainMenuThroughTheMapAndShowroomIntoARunAndBack) {
    TempDir dir;
    CommandResult r = runRidgehaul({"--script", RIDGEHAUL_TEST_FIXTURES "/menus-to-run.txt", "--size", "960x640",
                                    "--seed", "7", "--data-dir", dir.file("data")},
                                   dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Run quit from the pause overlay"), std::string::npos) << r.err;

    const char* names[] = {"main", "help", "map", "preplay", "preplay-truck7", "shop", "run", "pause", "back-on-map"};
    std::vector<Shot> shots;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Shot shot;
        std::string error;
        ASSERT_TRUE(PngFile::read(dir.file(std::string(name) + ".png"), shot.width, shot.height, shot.pixels, error))
            << error;
        EXPECT_EQ(shot.width, 960);
        EXPECT_EQ(shot.height, 640);
        shots.push_back(std::move(shot));
    }
    // Every step shows something new: the help over the menu, each screen, the
    // next truck in the showroom, the shop and the pause overlay over the run.
    for (std::size_t i = 1; i + 1 < shots.size(); ++i)
        EXPECT_GT(changedShare(shots[i - 1], shots[i]), 0.02) << names[i - 1] << " -> " << names[i];
    // Back on the map it is the map again.
    EXPECT_LT(changedShare(shots[2], shots.back()), 0.05);
}

// On the widest phone screens (16:9, 568 x 320 points) the map's picture reaches
// the frame's edges: its outermost columns carry on the picture a few pixels in,
// rather than a strip of one colour down the whole side.
TEST(FlowWindowTest, TheMapFillsAWideScreenToItsSides) {
    TempDir dir;
    std::string script = writeFile(dir.file("map.txt"),
                                   "wait 1\ntap clickedPlay\nwait 1.5\nexpect-scene MapLayer\nscreenshot map.png\n");
    CommandResult r = runRidgehaul({"--script", script, "--size", "1136x640", "--seed", "7", "--data-dir",
                                    dir.file("data")},
                                   dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    Shot shot;
    std::string error;
    ASSERT_TRUE(PngFile::read(dir.file("map.png"), shot.width, shot.height, shot.pixels, error)) << error;
    ASSERT_EQ(shot.width, 1136);
    ASSERT_EQ(shot.height, 640);
    auto pixel = [&](int x, int y) { return &shot.pixels[(static_cast<std::size_t>(y) * shot.width + x) * 4]; };
    for (int edge : {0, shot.width - 1}) {
        SCOPED_TRACE(edge);
        const int inner = edge == 0 ? 16 : shot.width - 17;
        int alike = 0;
        for (int y = 0; y < shot.height; ++y) {
            int d = 0;
            for (int c = 0; c < 3; ++c) d += std::abs(int(pixel(edge, y)[c]) - int(pixel(inner, y)[c]));
            if (d <= 48) ++alike;
        }
        // Trees and buttons may cross one of the two columns, not most rows.
        EXPECT_GT(alike, shot.height * 3 / 4);
    }
}

} // namespace
