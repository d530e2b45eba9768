// The ridgehaul program in a real window under Xvfb.
#include <gtest/gtest.h>

#include "PngFile.h"
#include "RunCommand.h"
#include "TempDir.h"

class HostWindowTest : public ::testing::Test {
protected:
    CommandResult run(std::vector<std::string> args) {
        args.insert(args.end(), {"--data-dir", dir.file("data")});
        return runRidgehaul(args, dir.path());
    }
    TempDir dir;
};

TEST_F(HostWindowTest, ScreenshotOfTheLastFrameHasTheFrameSize) {
    struct Case {
        std::vector<std::string> size;
        int width, height;
    } cases[] = {{{}, 960, 640}, {{"--size", "1136x640"}, 1136, 640}};
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--frames", "120", "--screenshot", dir.file("out.png"), "--stats"};
        args.insert(args.end(), c.size.begin(), c.size.end());
        std::remove(dir.file("out.png").c_str());
        CommandResult r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("running headless"), std::string::npos) << r.err;
        EXPECT_EQ(r.out.rfind("{\"frames\":120,", 0), 0u) << r.out;
        int w = 0, h = 0;
        std::vector<std::uint8_t> pixels;
        std::string error;
        ASSERT_TRUE(PngFile::read(dir.file("out.png"), w, h, pixels, error)) << error;
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(pixels.size(), static_cast<std::size_t>(c.width) * c.height * 4);
        EXPECT_EQ(pixels[3], 255);  // the screen is opaque
    }
}

TEST_F(HostWindowTest, ScriptScreenshotsAreWrittenWhenTheirLineRuns) {
    std::string script = writeFile(dir.file("s.txt"), "wait 0.1\nscreenshot " + dir.file("a.png") +
                                                          "\nwait 0.1\nexpect-scene MainLayer\n");
    CommandResult r = run({"--script", script, "--size", "480x320"});
    ASSERT_EQ(r.status, 0) << r.err;
    int w = 0, h = 0;
    std::vector<std::uint8_t> pixels;
    std::string error;
    ASSERT_TRUE(PngFile::read(dir.file("a.png"), w, h, pixels, error)) << error;
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 320);
}

TEST_F(HostWindowTest, WithoutADisplayTheRunFallsBackToHeadless) {
    std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    CommandResult r = run({"--frames", "5"});
    setenv("DISPLAY", display.c_str(), 1);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("running headless"), std::string::npos) << r.err;
}

TEST_F(HostWindowTest, ARunIsDrawnWithSkyAboveAndEarthBelow) {
    std::string script = writeFile(dir.file("s.txt"), "wait 0.8\ntap playBtn\nwait 0.5\nhold accelBtn 2\nscreenshot " +
                                                          dir.file("run.png") + "\nexpect-scene PlayLayer\n");
    CommandResult r = run({"--run", "1:1", "--script", script, "--size", "480x320"});
    ASSERT_EQ(r.status, 0) << r.err;
    int w = 0, h = 0;
    std::vector<std::uint8_t> pixels;
    std::string error;
    ASSERT_TRUE(PngFile::read(dir.file("run.png"), w, h, pixels, error)) << error;
    ASSERT_EQ(w, 480);
    // Rows are held bottom to top.
    auto at = [&](int x, int yFromTop) {
        return &pixels[(static_cast<std::size_t>(h - 1 - yFromTop) * w + x) * 4];
    };
    // Under the HUD: the blue of the valley's sky, not the clear colour.
    const std::uint8_t* sky = at(240, 90);
    EXPECT_GT(sky[2], 150) << int(sky[0]) << "," << int(sky[1]) << "," << int(sky[2]);
    EXPECT_GT(sky[2], sky[0]);
    // Low on the screen between the drive buttons: the brown earth of the hills.
    const std::uint8_t* earth = at(120, 300);
    EXPECT_GT(earth[0], earth[2]) << int(earth[0]) << "," << int(earth[1]) << "," << int(earth[2]);
}
