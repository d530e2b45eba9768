#pragma once
#include <memory>
#include <string>

#include "DesktopHost.h"

class PlayLayer;

// One run of the real game in a headless desktop host, driven the way a thumb
// does: the power-up shop is dismissed with its Play button and the accelerator
// is held down from then on. The data directory is a fresh one of its own, with
// a player who has every location and truck open.
class DrivenRun {
public:
    DrivenRun(int location, int truck);
    ~DrivenRun();
    DrivenRun(const DrivenRun&) = delete;
    DrivenRun& operator=(const DrivenRun&) = delete;

    // False, with `error()` saying why, when the run could not be started.
    bool start();
    // From now on the run does not end: the police car passes through the truck
    // and the truck is kept whole. Everything a frame does stays as it is, so a
    // long run can be measured; without it a run rarely lasts ten miles.
    void makeEndless();
    // One host frame (scheduler, drive loop, drawing); false once the run is over.
    bool frame();
    // Drives on until the run has covered `miles`; false if it ended first.
    bool driveTo(float miles);

    PlayLayer* driving() const;
    float miles() const;
    long frames() const { return frames_; }
    const std::string& error() const { return error_; }
    // Where the run stands, for a message: miles, health, how it ended.
    std::string why() const;

private:
    bool tap(const std::string& name);

    std::string dataDir_;
    std::unique_ptr<DesktopHost> host_;
    int location_, truck_;
    long frames_ = 0;
    bool endless_ = false;
    std::string error_;
};
