// The results screen in a real window under Xvfb: a scripted run ends on it and
// the screenshot shows the run's snapshot, the location's picture, the coins
// and the distance where the designer file puts them.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "PngFile.h"
#include "RunCommand.h"
#include "TempDir.h"

#ifndef RIDGEHAUL_ASSET_DIR
#define RIDGEHAUL_ASSET_DIR "assets"
#endif

namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // rows bottom to top, as PngFile holds them
    // The pixel `y` rows down from the top.
    const std::uint8_t* at(int x, int y) const {
        return &rgba[(static_cast<std::size_t>(height - 1 - y) * width + x) * 4];
    }
};

// Region in design points (480 x 320, y up) of a 960 x 640 frame (y down).
struct Area {
    float left, bottom, width, height;
};

int countPixels(const Image& image, const Area& area, const std::function<bool(const std::uint8_t*)>& matches) {
    int count = 0;
    const int x0 = static_cast<int>(area.left * 2), x1 = static_cast<int>((area.left + area.width) * 2);
    const int y0 = static_cast<int>((320 - area.bottom - area.height) * 2), y1 = static_cast<int>((320 - area.bottom) * 2);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (matches(image.at(x, y))) ++count;
    return count;
}

std::array<double, 3> meanColour(const Image& image, int x0, int y0, int w, int h) {
    std::array<double, 3> sum{};
    double weight = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const std::uint8_t* p = image.at(x, y);
            const double a = p[3] / 255.0;
            for (int c = 0; c < 3; ++c) sum[c] += p[c] * a;
            weight += a;
        }
    for (double& s : sum) s /= weight > 0 ? weight : 1;
    return sum;
}

bool grass(const std::uint8_t* p) { return p[1] > 110 && p[1] > p[0] + 30 && p[1] > p[2] + 30; }
bool light(const std::uint8_t* p) { return p[0] > 230 && p[1] > 230 && p[2] > 230; }
bool dark(const std::uint8_t* p) { return p[0] < 70 && p[1] < 70 && p[2] < 70; }

TEST(ResultsWindowTest, TheScreenshotShowsTheSnapshotLocationCoinsAndDistance) {
    TempDir dir;
    const std::string shot = dir.file("results.png");
    std::string script = writeFile(dir.file("s.txt"), "wait 1\ntap clickedPlay\nwait 1\nhold accelBtn 12\nwait 40\n"
                                                      "expect-scene GameOverLayer\nwait 2\nscreenshot " +
                                                          shot + "\n");
    CommandResult r = runRidgehaul({"--run", "1:1", "--script", script, "--seed", "1", "--data-dir", dir.file("data")},
                                   dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    Image image;
    std::string error;
    ASSERT_TRUE(PngFile::read(shot, image.width, image.height, image.rgba, error)) << error;
    ASSERT_EQ(image.width, 960);
    ASSERT_EQ(image.height, 640);

    // The snapshot (165 x 110 points around (107, 243)) brings the hills and the
    // green forward button; the frame and panel it sits on have no green at all.
    const Area snapshot{30, 195, 150, 95};
    EXPECT_GT(countPixels(image, snapshot, grass), 2000);

    // The location's picture (55 x 37 points around (46, 284)) looks like the
    // art's own loc1_on frame.
    Image atlas;
    ASSERT_TRUE(PngFile::read(std::string(RIDGEHAUL_ASSET_DIR) + "/published/hd/showroom.png", atlas.width,
                              atlas.height, atlas.rgba, error))
        << error;
    // Where the packer put the frame: its entry in the atlas's frame map.
    const std::string map = readText(std::string(RIDGEHAUL_ASSET_DIR) + "/published/hd/showroom.json");
    const std::size_t entry = map.find("\"loc1_on\"");
    ASSERT_NE(entry, std::string::npos) << "no loc1_on in showroom.json";
    auto number = [&](const char* key) { return std::atoi(map.c_str() + map.find(key, entry) + std::strlen(key)); };
    const int frameX = number("\"x\":"), frameY = number("\"y\":");
    const auto art = meanColour(atlas, frameX + 20, frameY + 14, 220 - 40, 148 - 28);  // the frame's face, without its edge
    const auto shown = meanColour(image, (46 - 22) * 2, (320 - 284 - 13) * 2, 44 * 2, 26 * 2);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(shown[c], art[c], 30.0) << "channel " << c;

    // Coins and distance: white digits with a dark outline on the cream panel.
    for (const Area& value : {Area{390, 248, 56, 24}, Area{390, 224, 56, 24}}) {
        EXPECT_GT(countPixels(image, value, light), 150);
        EXPECT_GT(countPixels(image, value, dark), 150);
    }
}

} // namespace
