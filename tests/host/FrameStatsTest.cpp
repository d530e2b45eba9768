/*
 * Feeds FrameStats frame times with draw-call counts and checks the figures it derives:
 * percentiles, mean, maximum, the JSON summary and the slowest driving frame. Frames are recorded
 * first and queried afterwards, in any order of time.
 */
#include <gtest/gtest.h>

#include "FrameStats.h"

TEST(FrameStats, PercentilesUseTheNearestRank) {
    FrameStats stats;
    // Draw calls alternate between 3 and 1, which gives a mean of 2 and a maximum of 3.
    for (int i = 1; i <= 100; ++i) stats.record(i, i % 2 ? 1 : 3);
    EXPECT_EQ(stats.frames(), 100);
    EXPECT_DOUBLE_EQ(stats.percentile(50), 50);
    EXPECT_DOUBLE_EQ(stats.percentile(99), 99);
    EXPECT_DOUBLE_EQ(stats.percentile(100), 100);
    // Rank 0 does not exist, so the 0th percentile takes the smallest time.
    EXPECT_DOUBLE_EQ(stats.percentile(0), 1);
    EXPECT_DOUBLE_EQ(stats.meanDrawCalls(), 2);
    EXPECT_EQ(stats.maxDrawCalls(), 3);
}

TEST(FrameStats, OrderOfFramesDoesNotMatter) {
    FrameStats stats;
    for (double t : {9.0, 1.0, 5.0, 3.0, 7.0}) stats.record(t, 0);
    // Sorted, the times are 1, 3, 5, 7, 9. Half of five is 2.5, rounded up to rank 3, which holds
    // 5.
    EXPECT_DOUBLE_EQ(stats.percentile(50), 5);
    EXPECT_DOUBLE_EQ(stats.percentile(99), 9);
}

TEST(FrameStats, NoFramesIsAllZero) {
    FrameStats stats;
    EXPECT_EQ(stats.toJson(0), "{\"frames\":0,\"frameTimeMedianMs\":0.000,\"frameTimeP99Ms\":0.000,"
                               "\"drawCallsPerFrame\":0.00,\"drawCallsMax\":0,\"peakResidentKB\":0,"
                               "\"runFrameMaxMs\":0.000}");
}

TEST(FrameStats, JsonIsOneLine) {
    FrameStats stats;
    stats.record(2.5, 4);
    std::string json = stats.toJson(FrameStats::peakResidentKilobytes());
    EXPECT_EQ(json.find('\n'), std::string::npos);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that leaves the varying memory figure out.
    EXPECT_EQ(json.rfind("{\"frames\":1,\"frameTimeMedianMs\":2.500,\"frameTimeP99Ms\":2.500,"
                         "\"drawCallsPerFrame\":4.00,\"drawCallsMax\":4,\"peakResidentKB\":", 0), 0u)
        << json;
    EXPECT_GT(FrameStats::peakResidentKilobytes(), 0);
}

TEST(FrameStats, TheWorstDrivingFrameIgnoresMenuAndOverlayFrames) {
    FrameStats stats;
    stats.record(40.0, 1);          // a menu loading its art
    stats.record(1.5, 9, true);
    stats.record(3.25, 9, true);
    stats.record(25.0, 12);         // the pause overlay opening
    stats.record(2.0, 9, true);
    // The third argument marks a driving frame and is off when left out, so 40 and 25 do not
    // count.
    EXPECT_DOUBLE_EQ(stats.runFrameMaxMs(), 3.25);
    EXPECT_NE(stats.toJson(0).find("\"runFrameMaxMs\":3.250}"), std::string::npos) << stats.toJson(0);
}
