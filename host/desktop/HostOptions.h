#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Command-line options of the desktop host. Parsing checks every value, so a
// refused command line stops before anything is started or written.
struct HostOptions {
    // Exit statuses of the program.
    static constexpr int kExitOk = 0;
    static constexpr int kExitStartFailed = 1;
    static constexpr int kExitBadUsage = 2;  // unknown option, malformed value, unreadable script
    static constexpr int kExitScriptFailed = 3;

    bool headless = false;
    long frames = -1;           // -1: until the window closes (headless: a short demo length)
    int width = 960, height = 640;
    bool sizeGiven = false;     // --size wins over the remembered window size
    bool fullscreen = false;
    std::string dataDir;        // writable directory: saves and settings
    std::string stateDir;       // the analytics event log
    std::string assetsDir;      // root holding published/; empty: found beside the program
    std::string leaderboard;    // the online leaderboard's address; empty: the data folder's leaderboard.json says
    std::uint32_t seed = 1;
    std::string run;            // LOCATION:TRUCK as given
    int runLocation = 0, runTruck = 0;
    std::string script;
    std::string screenshot;
    bool stats = false;
    bool verbose = false;
    bool help = false;
    bool version = false;

    // Parses argv; on a bad option returns nullopt and sets `error` to one line.
    static std::optional<HostOptions> parse(const std::vector<std::string>& args, std::string& error);
    static std::string usage();
    static std::string versionText();
    // $XDG_DATA_HOME/ridgehaul, or ~/.local/share/ridgehaul (a relative
    // XDG_DATA_HOME is ignored, as the XDG base directory rules say).
    static std::string defaultDataDir();
    // $XDG_STATE_HOME/ridgehaul, or ~/.local/state/ridgehaul.
    static std::string defaultStateDir();
};
