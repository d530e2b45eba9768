#pragma once
#include <string>

// Advertising placements, shown and fetched by the host.
class PlayhavenX {
public:
    static void registerSession(const std::string& placement);
    static void showPlacement(const std::string& placement);
    static void preloadPlacement(const std::string& placement);

    // The placement of the advertising session and the pre-play screen.
    static constexpr const char* kPrePlayPlacement = "pre_play";
    static constexpr const char* kMoreGamesPlacement = "more_games";
};
