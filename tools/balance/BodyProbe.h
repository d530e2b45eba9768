#pragma once
#include <chrono>
#include <string>
#include <vector>

class PlayLayer;
namespace engine {
class Node;
}

// What the truck tuner measures of a run besides its row: whether the truck
// kept its starting load over the first hills, how high it leapt against the
// top of the window (the camera follows only along the road), and what a
// frame cost. Fed one call a frame while the driving screen is up.
class BodyProbe {
public:
    static constexpr float kFirstHills = 1000;  // points past the start

    void onFrame(PlayLayer& layer);

    int loadStart() const { return static_cast<int>(load_.size()); }
    int loadKept() const;
    bool overHills() const { return overHills_; }
    // The body's centre this far above the road under it, as a share of the
    // window's height, is out of the top of the picture.
    static constexpr float kOutOfPicture = 2.0f / 3.0f;
    // The highest the body's centre came above the road, as a share of the
    // window's height.
    float top() const { return top_; }
    // The share of the drive's frames the body was out of the top of the picture.
    double above() const { return frames_ > 0 ? static_cast<double>(framesAbove_) / frames_ : 0.0; }
    double frameMsMean() const { return frames_ > 0 ? totalMs_ / frames_ : 0.0; }
    double frameMsMax() const { return maxMs_; }

    static const char* csvHeader();  // the columns toCsv() writes
    std::string toCsv() const;

private:
    bool started_ = false;
    bool overHills_ = false;
    bool loadSettled_ = false;  // over the hills or paid at a fence: the count is final
    float startX_ = 0;
    std::vector<engine::Node*> load_;
    std::vector<bool> gone_;
    float top_ = 0;
    std::chrono::steady_clock::time_point last_;
    double totalMs_ = 0, maxMs_ = 0;
    long frames_ = 0, framesAbove_ = 0;
};
