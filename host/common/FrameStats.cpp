/*
 * Keeps each recorded frame's work time beside running totals and maxima, and sums them up only
 * when asked. Because the times themselves are kept, percentile can sort a copy and leave times_
 * in recording order; with nothing recorded, the percentiles and the mean are 0.
 */
#include "FrameStats.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

void FrameStats::record(double frameMilliseconds, int drawCalls, bool drivingFrame) {
    if (drivingFrame) runFrameMaxMs_ = std::max(runFrameMaxMs_, frameMilliseconds);
    times_.push_back(frameMilliseconds);
    drawCallTotal_ += drawCalls;
    maxDrawCalls_ = std::max(maxDrawCalls_, drawCalls);
}

double FrameStats::percentile(double p) const {
    if (times_.empty()) return 0;
    std::vector<double> sorted = times_;
    std::sort(sorted.begin(), sorted.end());
    // Ranks count from 1, indexes from 0. With 10 frames p = 99 gives ceil(9.9) = 10, so index 9,
    // the longest frame; p = 50 gives rank 5, index 4; p = 0 gives rank 0, which also takes index
    // 0.
    double rank = std::ceil(std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(sorted.size()));
    std::size_t index = rank < 1 ? 0 : static_cast<std::size_t>(rank) - 1;
    return sorted[std::min(index, sorted.size() - 1)];
}

double FrameStats::meanDrawCalls() const {
    return times_.empty() ? 0 : static_cast<double>(drawCallTotal_) / static_cast<double>(times_.size());
}

std::string FrameStats::toJson(long peakResidentKilobytes) const {
    char line[256];
    std::snprintf(line, sizeof line,
                  "{\"frames\":%ld,\"frameTimeMedianMs\":%.3f,\"frameTimeP99Ms\":%.3f,"
                  "\"drawCallsPerFrame\":%.2f,\"drawCallsMax\":%d,\"peakResidentKB\":%ld,\"runFrameMaxMs\":%.3f}",
                  frames(), percentile(50), percentile(99), meanDrawCalls(), maxDrawCalls_, peakResidentKilobytes,
                  runFrameMaxMs_);
    return line;
}

long FrameStats::peakResidentKilobytes() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    return usage.ru_maxrss;  // Linux reports kilobytes
}
