#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the page tells the game, as arguments (Module.arguments, from the page's
// address): `--leaderboard URL` (the online service), `--seed N`, `--bench N`
// (the benchmark: the demo run of truck 1 at location 1 for N frames on the null
// backend, its frames back to back; with `--paced` one a browser frame), `--fixed-dt` (every frame advances 1/60 s, whatever the browser's clock).
struct WebOptions {
    std::string leaderboardUrl;
    std::uint64_t seed = 0;
    bool seedGiven = false;
    long benchFrames = 0;
    bool benchPaced = false;  // one bench frame a browser frame, not back to back
    bool fixedDt = false;

    // nullopt and `error` on an unknown or malformed argument.
    static std::optional<WebOptions> parse(const std::vector<std::string>& args, std::string& error);
};
