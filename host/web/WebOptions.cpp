/*
 * Turns the page's argument list into a WebOptions, reading left to right and stopping at the
 * first bad argument with a message. When an option is repeated, the later value wins. Defaults
 * that depend on several options are settled after the loop, so the order of arguments does not
 * matter to them.
 */
#include "WebOptions.h"

#include <charconv>

namespace {
template <typename T>
bool number(const std::string& text, T& out) {
    // The whole text must be the number: "12x" stops early, and an empty or overflowing text sets
    // an error. A minus sign is refused for the unsigned seed.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}
} // namespace

std::optional<WebOptions> WebOptions::parse(const std::vector<std::string>& args, std::string& error) {
    WebOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An option that needs a value but comes last fails its test below and ends up as an
        // unknown argument.
        const bool hasValue = i + 1 < args.size();
        if (arg == "--fixed-dt") {
            options.fixedDt = true;
        } else if (arg == "--leaderboard" && hasValue) {
            options.leaderboardUrl = args[++i];
            if (options.leaderboardUrl.rfind("https://", 0) != 0 && options.leaderboardUrl.rfind("http://", 0) != 0) {
                error = "--leaderboard needs an http(s) address, not " + options.leaderboardUrl;
                return std::nullopt;
            }
        } else if (arg == "--seed" && hasValue) {
            if (!number(args[++i], options.seed)) {
                error = "--seed needs a whole number, not " + args[i];
                return std::nullopt;
            }
            // Kept apart from the value, so that "--seed 0" still counts as a seed.
            options.seedGiven = true;
        } else if (arg == "--paced") {
            options.benchPaced = true;
        } else if (arg == "--bench" && hasValue) {
            if (!number(args[++i], options.benchFrames) || options.benchFrames <= 0) {
                error = "--bench needs a frame count above 0, not " + args[i];
                return std::nullopt;
            }
            options.fixedDt = true;
        } else {
            error = "unknown page argument " + arg;
            return std::nullopt;
        }
    }
    // The native bench plays its run with seed 1; the page's plays the same one unless told otherwise.
    if (options.benchFrames > 0 && !options.seedGiven) {
        options.seed = 1;
        options.seedGiven = true;
    }
    return options;
}
