/*
 * Reads the command line into a HostOptions value and builds the help and version texts. parse()
 * walks the arguments once and stops at the first one it refuses, with a one-line message. The
 * folders for saves and the event log are settled after the walk, from --data-dir or else from the
 * XDG variables. The help text asks the same functions for the default folders, so it shows the
 * paths that apply in the current environment.
 */
#include "HostOptions.h"

#include <charconv>
#include <cstdlib>

#include "RunStart.h"
#include "bridges/online/OnlineLeaderboard.h"

#ifndef RIDGEHAUL_VERSION
// Used when the build does not define the version, so --version still prints a line.
#define RIDGEHAUL_VERSION "0"
#endif

namespace {
// The whole text must be a decimal number: for "12x" the conversion stops at the x and the end
// check fails. A plus sign, leading spaces and values too large for a long are refused too. In the
// "12x" case out already holds 12, so callers must check the result before using it.
bool toLong(const std::string& text, long& out) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && p == text.data() + text.size();
}

// An XDG base directory: the variable when it holds an absolute path, else the
// fallback under the home directory.
std::string xdgDir(const char* variable, const char* homeFallback) {
    const char* value = std::getenv(variable);
    // An unset, empty or relative variable falls through to the home directory; /srv/d gives
    // /srv/d/ridgehaul.
    if (value && value[0] == '/') return std::string(value) + "/ridgehaul";
    const char* home = std::getenv("HOME");
    // Without HOME the path starts at the working directory, as in ./.local/share/ridgehaul.
    return std::string(home && *home ? home : ".") + "/" + homeFallback + "/ridgehaul";
}
} // namespace

std::string HostOptions::versionText() { return std::string("ridgehaul ") + RIDGEHAUL_VERSION + "\n"; }

std::string HostOptions::usage() {
    return "usage: ridgehaul [OPTION]...\n"
           "Ridgehaul, a side-scrolling truck game.\n"
           "\n"
           "  --fullscreen         start in fullscreen (F11 or Alt+Enter toggles it)\n"
           "  --size WxH           window or frame size in pixels (default 960x640, or the last window size)\n"
           "  --headless           no window and no sound; frames are stepped at 1/60 s as fast as possible\n"
           "  --frames N           quit after N frames\n"
           "  --run L:T            straight into a run of truck T (1-10) at location L (1-5)\n"
           "  --script FILE        play the input commands of FILE; the run ends with the script\n"
           "  --screenshot FILE    write a PNG of the last frame drawn (needs a window)\n"
           "  --seed N             seed of the game's random source (0-4294967295), so a run repeats\n"
           "  --stats              on exit, print one JSON line of frame times, draw calls and memory\n"
           "  --data-dir DIR       keep saves, settings and the event log in DIR\n"
           "  --assets DIR         asset tree holding published/ (default: the one installed with the program)\n"
           "  --leaderboard URL    use the online leaderboard service at URL (http or https)\n"
           "  --verbose            log everything (as RIDGEHAUL_LOG=debug does); the default is warnings and errors\n"
           "  --version            print the version and exit\n"
           "  -h, --help           print this help and exit\n"
           "\n"
           "Exit status: 0 done, 1 the game could not start, 2 a bad command line or script file,\n"
           "3 a script line failed.\n"
           "\n"
           "Saves and settings: " +
           defaultDataDir() + " ($XDG_DATA_HOME/ridgehaul)\n" + "Event log: " + defaultStateDir() +
           " ($XDG_STATE_HOME/ridgehaul)\n";
}

std::string HostOptions::defaultDataDir() { return xdgDir("XDG_DATA_HOME", ".local/share"); }

std::string HostOptions::defaultStateDir() { return xdgDir("XDG_STATE_HOME", ".local/state"); }

// A repeated option overrides the earlier one. --help and --version only set a flag, so a bad
// option after them is still refused.
std::optional<HostOptions> HostOptions::parse(const std::vector<std::string>& args, std::string& error) {
    HostOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as it stands, even one that looks like an option: "--script
        // --stats" names a file "--stats". Advancing i keeps the loop from reading the value as an
        // option, while a still refers to the option itself for later messages.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") o.headless = true;
        else if (a == "--stats") o.stats = true;
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--verbose") o.verbose = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--frames") {
            if (!value(v)) return std::nullopt;
            // A negative count is refused, as -1 is the mark for no limit; 0 passes.
            if (!toLong(v, o.frames) || o.frames < 0) {
                error = "--frames needs a whole number of frames, not \"" + v + "\"";
                return std::nullopt;
            }
        } else if (a == "--size") {
            if (!value(v)) return std::nullopt;
            auto x = v.find('x');
            long w = 0, h = 0;
            // "960x640" splits at index 3 into 960 and 640; "960x640x2" fails because "640x2" is
            // not a number. The missing x is tested first, since both pieces are cut at it, and
            // the limits are checked before the values narrow to int.
            if (x == std::string::npos || !toLong(v.substr(0, x), w) || !toLong(v.substr(x + 1), h) ||
                w < 16 || h < 16 || w > 16384 || h > 16384) {
                error = "--size needs WxH from 16x16 to 16384x16384, for example 960x640, not \"" + v + "\"";
                return std::nullopt;
            }
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
            o.sizeGiven = true;
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            long s = 0;
            // Checked before narrowing, so 4294967296 is refused instead of wrapping to seed 0.
            if (!toLong(v, s) || s < 0 || s > 0xFFFFFFFFL) {
                error = "--seed needs a number from 0 to 4294967295, not \"" + v + "\"";
                return std::nullopt;
            }
            o.seed = static_cast<std::uint32_t>(s);
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return std::nullopt;
            // An empty name must stop here: after the loop it would mean that the option was not
            // given and select the default folders.
            if (o.dataDir.empty()) {
                error = "--data-dir needs a directory";
                return std::nullopt;
            }
        } else if (a == "--assets") {
            if (!value(o.assetsDir)) return std::nullopt;
        } else if (a == "--leaderboard") {
            if (!value(o.leaderboard)) return std::nullopt;
            if (!OnlineLeaderboard::isServiceAddress(o.leaderboard)) {
                error = "--leaderboard needs an http:// or https:// address, not \"" + o.leaderboard + "\"";
                return std::nullopt;
            }
        } else if (a == "--run") {
            if (!value(o.run)) return std::nullopt;
            // The text stays in run as given, while the location and truck numbers are filled in
            // from it.
            if (!RunStart::parse(o.run, o.runLocation, o.runTruck, error)) return std::nullopt;
        } else if (a == "--script") {
            if (!value(o.script)) return std::nullopt;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return std::nullopt;
        } else {
            error = "unknown option " + a + " (--help lists the options)";
            return std::nullopt;
        }
    }
    // One directory given by hand holds everything the run writes.
    if (o.dataDir.empty()) {
        // Settled after the loop, so the place of --data-dir among the options does not matter.
        o.dataDir = defaultDataDir();
        o.stateDir = defaultStateDir();
    } else {
        o.stateDir = o.dataDir;
    }
    return o;
}
