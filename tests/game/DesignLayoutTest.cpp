/*
 * Checks how DesignLayout::choose turns a screen size in pixels into a design area, an art
 * directory and a content scale. Each row of the table goes through the parameterised test with
 * the third argument true, and a plain test covers false. The expected areas fit dividing the
 * screen by the smaller of w/480 and h/320, so one side keeps its base length and the other grows.
 */
#include <gtest/gtest.h>

#include "shell/DesignLayout.h"

struct LayoutCase {
    float w, h;
    float designW, designH;
    const char* directory;
    float scale;
};

// 768 pixels of height is at or above the 640 threshold, so a 1024 x 768 screen
// takes the 2x art.
class DesignLayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(DesignLayoutTable, StretchesToTheScreenAndPicksTheArtByHeight) {
    const LayoutCase& c = GetParam();
    DesignLayout layout = DesignLayout::choose(c.w, c.h, true);
    // The tolerance covers rounded table values: 1280 x 720 divides by 2.25, which makes the width
    // 568.89 where the table says 568.9.
    EXPECT_NEAR(layout.width, c.designW, 0.05);
    EXPECT_NEAR(layout.height, c.designH, 0.05);
    EXPECT_EQ(layout.resolutionDirectory, c.directory);
    EXPECT_EQ(layout.contentScaleFactor, c.scale);
}

INSTANTIATE_TEST_SUITE_P(Screens, DesignLayoutTable,
                         ::testing::Values(LayoutCase{960, 640, 480, 320, "hd", 2},
                                           LayoutCase{1024, 768, 480, 360, "hd", 2},
                                           LayoutCase{2048, 1536, 480, 360, "ipadhd", 4},
                                           LayoutCase{1280, 720, 568.9f, 320, "hd", 2},
                                           LayoutCase{1136, 640, 568, 320, "hd", 2},
                                           LayoutCase{958.5f, 639, 480, 320, "sd", 1},
                                           LayoutCase{2304, 1536, 480, 320, "ipadhd", 4},
                                           LayoutCase{480, 320, 480, 320, "sd", 1}));

TEST(DesignLayout, OtherPlatformsKeepTheBaseSizeAndNoArtSet) {
    // The table gives this same screen 568.9 x 320, so the third argument alone makes the
    // difference.
    DesignLayout layout = DesignLayout::choose(1280, 720, false);
    EXPECT_EQ(layout.width, 480);
    EXPECT_EQ(layout.height, 320);
    EXPECT_EQ(layout.resolutionDirectory, "");
    EXPECT_EQ(layout.contentScaleFactor, 0);
}
