#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Command-line options of the desktop host.
struct HostOptions {
    bool headless = false;
    long frames = -1;           // -1: until the window closes (headless: forever)
    int width = 960, height = 640;
    std::string dataDir;        // writable directory
    std::string assetsDir;      // root holding published/
    std::uint32_t seed = 1;
    std::string run;            // LOCATION:TRUCK
    std::string script;
    std::string screenshot;
    bool stats = false;
    bool help = false;

    // Parses argv; on a bad option returns nullopt and sets `error`.
    static std::optional<HostOptions> parse(const std::vector<std::string>& args, std::string& error);
    static std::string usage();
    // $XDG_DATA_HOME/ridgehaul, or ~/.local/share/ridgehaul.
    static std::string defaultDataDir();
};
