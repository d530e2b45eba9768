#pragma once
#include <functional>
#include <optional>
#include <string>

#include "DriveStyle.h"
#include "RunRecord.h"

class DesktopHost;
class PlayLayer;

// One seeded bot run in this process, through the desktop host exactly as
// `ridgehaul --headless --run L:T --seed S --data-dir D` plays it: the game's
// start-up, the run, the driving screen's end and the results screen's
// settlement. Meant for a fresh process (a forked child): the game's singletons
// are made once per process.
class SeededRun {
public:
    struct Setup {
        int location = 1;
        int truck = 1;
        // Upgrade levels written into a fresh save before the game starts;
        // nothing is written when `useSave` is set.
        int engine = 1, shocks = 1, tires = 1;
        DriveStyle style = DriveStyle::Hold;
        unsigned seed = 1;
        // Frames after which a run still going is counted as "driving".
        long maxFrames = 18000;
        // A data directory holding a player's save to play on (kept); empty:
        // a fresh temporary one, removed afterwards.
        std::string dataDir;
        std::string assetsDir;
        // Called after every frame the driving screen is up (the truck tuner's
        // measures of the load, the jumps and the frame's cost).
        std::function<void(PlayLayer&)> onFrame;
    };

    // Called with the host still up once the results screen has settled the
    // run (or the frame limit came), so a caller can act on the same save.
    using AfterRun = std::function<void(const RunRecord&)>;

    // The run's row, or nothing with `error` saying why.
    static std::optional<RunRecord> play(const Setup& setup, std::string& error, const AfterRun& after = {});
    // Plays the run the host has just begun (its --run, or RunStart::begin on a
    // host whose options asked for a run) until the results screen has settled
    // it or `setup.maxFrames` frames have passed. `beforeFrame`, when given,
    // runs before each frame next to the style's own foot (a player's hands);
    // when it returns false the player gives the run up, which counts as
    // "driving" as at the frame limit.
    static std::optional<RunRecord> playOn(DesktopHost& host, const Setup& setup, std::string& error,
                                           const std::function<bool()>& beforeFrame = {});
    // The line the game program prints for its --run, for comparisons.
    static std::string lastReport();
};
