#pragma once
#include <string>
#include <vector>

// What --stats prints on exit: frame count, frame work time (median and 99th
// percentile, in milliseconds), draw calls per frame, the worst frame of driving
// (a frame of the driving screen with no overlay up) and the peak resident memory.
// Frame time is the work of a frame (events, update, drawing), not the wait for
// the display, so a windowed run and a headless one measure the same thing.
class FrameStats {
public:
    void record(double frameMilliseconds, int drawCalls, bool drivingFrame = false);
    long frames() const { return static_cast<long>(times_.size()); }
    // The p-th percentile (0..100) of the recorded frame times, nearest rank.
    double percentile(double p) const;
    double meanDrawCalls() const;
    int maxDrawCalls() const { return maxDrawCalls_; }
    // The longest driving frame; 0 when no frame drove.
    double runFrameMaxMs() const { return runFrameMaxMs_; }
    // One JSON object on one line.
    std::string toJson(long peakResidentKilobytes) const;
    // This process's peak resident set, from the kernel.
    static long peakResidentKilobytes();

private:
    std::vector<double> times_;
    long long drawCallTotal_ = 0;
    int maxDrawCalls_ = 0;
    double runFrameMaxMs_ = 0;
};
