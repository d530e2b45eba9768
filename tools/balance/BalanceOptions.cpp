/*
 * Turns the balance tool's command line into a BalanceOptions value, or into an error text and no
 * value. An optional command word comes first, because it sets the default number of runs and
 * decides whether plain arguments are allowed. The options follow in any order, and a repeated one
 * replaces its earlier value. The small parsers above parse() check text against a range and
 * report only success or failure, while parse() words the message. Lists are sorted and stripped
 * of repeats at the end, once all the options are read.
 */
#include "BalanceOptions.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace {
// Accepts a whole number from low to high and leaves out untouched otherwise. The empty text needs
// its own check: strtol reads it as 0 with nothing left over, which would pass wherever 0 is
// allowed. Trailing characters, as in "12x", are refused because end does not reach the
// terminator. A number too big for a 64-bit long comes back as the type's limit, which is outside
// the ranges used here.
bool parseInt(const std::string& text, long low, long high, long& out) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < low || v > high) return false;
    out = v;
    return true;
}

// Empty parts in the middle are kept, so "1,,2" gives three parts and the number parsers refuse
// the empty one. A separator at the very end adds no part, and an empty text gives none.
std::vector<std::string> splitOn(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, sep)) parts.push_back(part);
    return parts;
}

// "1,2,5" or "all" (low..high); also ranges such as "1-4".
bool parseList(const std::string& text, int low, int high, std::vector<int>& out) {
    // The list is emptied first, so the option replaces the default instead of adding to it. After
    // a failure it may be partly filled, and parse() then returns no options at all.
    out.clear();
    if (text == "all") {
        for (int i = low; i <= high; ++i) out.push_back(i);
        return true;
    }
    for (const std::string& part : splitOn(text, ',')) {
        const std::size_t dash = part.find('-');
        long a = 0, b = 0;
        // Without a dash the part is a range of one. With one, "1-4" gives a = 1 and b = 4, while
        // "4-1" is refused for running backwards and "-1" for having nothing before the dash.
        if (dash == std::string::npos) {
            if (!parseInt(part, low, high, a)) return false;
            b = a;
        } else if (!parseInt(part.substr(0, dash), low, high, a) || !parseInt(part.substr(dash + 1), low, high, b) ||
                   b < a) {
            return false;
        }
        for (long i = a; i <= b; ++i) out.push_back(static_cast<int>(i));
    }
    return !out.empty();
}

// Reads triples such as "1/1/1,5/5/5", each of exactly three numbers from 1 to 5. The word all
// gives all 5 * 5 * 5 = 125 combinations.
bool parseLevels(const std::string& text, std::vector<std::array<int, 3>>& out) {
    out.clear();
    if (text == "all") {
        for (int e = 1; e <= 5; ++e)
            for (int s = 1; s <= 5; ++s)
                for (int t = 1; t <= 5; ++t) out.push_back({e, s, t});
        return true;
    }
    for (const std::string& part : splitOn(text, ',')) {
        const std::vector<std::string> three = splitOn(part, '/');
        if (three.size() != 3) return false;
        std::array<int, 3> level{};
        for (int i = 0; i < 3; ++i) {
            long v = 0;
            if (!parseInt(three[static_cast<std::size_t>(i)], 1, 5, v)) return false;
            level[static_cast<std::size_t>(i)] = static_cast<int>(v);
        }
        out.push_back(level);
    }
    return !out.empty();
}

// Names are looked up through styleNamed, and one unknown name fails the whole list. The styles
// behind "all" are written out here, so a new style has to be added to this line to be part of it.
bool parseStyles(const std::string& text, std::vector<DriveStyle>& out) {
    out.clear();
    if (text == "all") {
        out = {DriveStyle::Hold, DriveStyle::Careful};
        return true;
    }
    for (const std::string& part : splitOn(text, ',')) {
        const auto style = styleNamed(part);
        if (!style) return false;
        out.push_back(*style);
    }
    return !out.empty();
}
} // namespace

// On failure the result is empty and error says why. On success error is left as the caller passed
// it, so the result is what tells the two apart.
std::optional<BalanceOptions> BalanceOptions::parse(int argc, char** argv, std::string& error) {
    BalanceOptions o;
    int i = 1;
    // A first argument that is no command word is not consumed: i stays on it and the loop below
    // reads it as an option or input.
    if (i < argc) {
        const std::string first = argv[i];
        if (first == "sweep") o.command = Command::Sweep, ++i;
        else if (first == "run") o.command = Command::Run, ++i;
        else if (first == "progression") o.command = Command::Progression, ++i;
        else if (first == "merge") o.command = Command::Merge, ++i;
        else if (first == "report") o.command = Command::Report, ++i;
        else if (first == "evaluate") o.command = Command::Evaluate, ++i;
    }
    // These defaults depend on the command and are set before the options are read, so that an
    // explicit --runs still wins.
    if (o.command == Command::Progression) o.runs = 300;
    if (o.command == Command::Run) o.runs = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        const std::string value = hasValue ? argv[i + 1] : "";
        long n = 0;
        // Words the message from the option, what it expects and the value it got, if there was
        // one. It returns nullopt so that a failing branch can report and leave in one statement.
        auto bad = [&](const char* what) {
            error = arg + " wants " + what + (hasValue ? ", not \"" + value + "\"" : "");
            return std::nullopt;
        };
        // The switches that take no value are handled before the value is consumed below;
        // otherwise they would swallow the argument after them.
        if (arg == "--no-report") {
            o.report = false;
            continue;
        }
        if (arg == "--verbose") {
            o.verbose = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            // A request for help also ends the parse without options. The fixed word in error
            // marks it apart from a mistake.
            error = "help";
            return std::nullopt;
        }
        // Matches only at the start of the argument, so a dash inside a path does no harm. Plain
        // arguments are inputs for merge, report and evaluate, and an error for the other
        // commands.
        if (arg.rfind("--", 0) != 0) {
            if (o.command != Command::Merge && o.command != Command::Report && o.command != Command::Evaluate) {
                error = "unexpected argument \"" + arg + "\"";
                return std::nullopt;
            }
            o.inputs.push_back(arg);
            continue;
        }
        if (!hasValue) return bad("a value");
        // Steps over the value, which was copied above, so the loop goes on with the next option.
        ++i;
        if (arg == "--runs") {
            if (!parseInt(value, 1, 100000000, n)) return bad("a number of runs of at least 1");
            o.runs = static_cast<int>(n);
        } else if (arg == "--trucks" || arg == "--truck") {
            if (!parseList(value, 1, 10, o.trucks)) return bad("trucks 1-10 such as 1,2 or all");
        } else if (arg == "--locations" || arg == "--location") {
            if (!parseList(value, 1, 5, o.locations)) return bad("locations 1-5 such as 1,5 or all");
        } else if (arg == "--levels") {
            if (!parseLevels(value, o.levels)) return bad("upgrade levels E/S/T (1-5) such as 1/1/1,5/5/5 or all");
        } else if (arg == "--style") {
            if (!parseStyles(value, o.styles)) return bad("hold, careful or all");
        } else if (arg == "--seed") {
            // The upper bound stays below 4294967295, so the cast to a 32-bit unsigned loses
            // nothing.
            if (!parseInt(value, 0, 4000000000L, n)) return bad("a seed 0-4000000000");
            o.seed = static_cast<unsigned>(n);
        } else if (arg == "--jobs") {
            if (!parseInt(value, 1, 4096, n)) return bad("a number of processes of at least 1");
            o.jobs = static_cast<int>(n);
        } else if (arg == "--out") {
            o.out = value;
        } else if (arg == "--shard") {
            const std::vector<std::string> kn = splitOn(value, '/');
            long k = 0, total = 0;
            // The total is parsed before the slice number because it is that number's upper bound:
            // "2/4" passes and "5/4" does not. The size is tested first, so kn[0] and kn[1] exist
            // when they are read.
            if (kn.size() != 2 || !parseInt(kn[1], 1, 100000, total) || !parseInt(kn[0], 1, total, k))
                return bad("K/N with 1 <= K <= N");
            o.shard = static_cast<int>(k);
            o.shards = static_cast<int>(total);
        } else if (arg == "--max-seconds") {
            if (!parseInt(value, 1, 100000, n)) return bad("seconds of game time of at least 1");
            o.maxSeconds = static_cast<float>(n);
        } else if (arg == "--progression") {
            if (!parseInt(value, 0, 1000000, n)) return bad("a number of runs");
            o.progressionRuns = static_cast<int>(n);
        } else if (arg == "--players") {
            if (!parseInt(value, 1, 1000, n)) return bad("a number of simulated players 1-1000");
            o.players = static_cast<int>(n);
        } else if (arg == "--player") {
            if (value != "missions" && value != "driver") return bad("missions or driver");
            o.missionPlayer = value == "missions";
        } else if (arg == "--assets") {
            o.assets = value;
        } else if (arg == "--scratch") {
            o.scratch = value;
        } else {
            error = "unknown option " + arg;
            return std::nullopt;
        }
    }
    // A configuration named twice is played once.
    auto once = [](auto& list) {
        // Unique drops only neighbouring repeats, so the list has to be sorted first: 2,1,2
        // becomes 1,2. The configurations are thus kept in ascending order, not in the order
        // typed.
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    };
    once(o.trucks);
    once(o.locations);
    once(o.levels);
    once(o.styles);
    // The --jobs option accepts nothing below 1, so 0 here means that no number was given. The
    // core count may itself be reported as 0 when it is unknown, and one process is used then.
    if (o.jobs == 0) {
        const unsigned cores = std::thread::hardware_concurrency();
        o.jobs = cores > 0 ? static_cast<int>(cores) : 1;
    }
    if (o.command == Command::Merge && o.inputs.empty()) {
        error = "merge wants the shard directories (or runs.csv files) to join";
        return std::nullopt;
    }
    // A single directory given to report is also where its output goes, and it takes precedence
    // over --out.
    if (o.command == Command::Report && o.inputs.size() == 1) o.out = o.inputs.front();
    return o;
}

// The game runs at 60 frames a second, so 300 seconds are 18000 frames. The longest time the
// option accepts, 100000 seconds, gives 6000000, which a float still holds exactly.
long BalanceOptions::maxFrames() const { return static_cast<long>(maxSeconds * 60.0f); }

// The defaults and ranges in this text are written by hand, so a change to a default or to a check
// in parse() has to be made here as well.
std::string BalanceOptions::usage() {
    return "usage: ridgehaul-balance [sweep] [options]        seeded bot runs -> DIR/runs.csv, DIR/report.html\n"
           "       ridgehaul-balance progression [options]    one simulated player -> DIR/progression.csv\n"
           "       ridgehaul-balance run [options]            one run in this process; prints its row\n"
           "       ridgehaul-balance merge --out DIR IN...    joins shard outputs (directories or runs.csv files)\n"
           "       ridgehaul-balance report DIR               makes DIR/report.html from the CSV files there\n"
           "       ridgehaul-balance tune [options]           searches the truck bodies (tune --help)\n"
           "       ridgehaul-balance evaluate PLAN --out FILE the tuner's runs, one plan line each\n"
           "options:\n"
           "  --runs N           runs per configuration (default 100; progression: 300)\n"
           "  --trucks LIST      trucks such as 1,2 or 1-4 or all (default 1)\n"
           "  --locations LIST   locations such as 1,5 or all (default 1)\n"
           "  --levels LIST      upgrade levels E/S/T such as 1/1/1,5/5/5 or all (default 1/1/1)\n"
           "  --style LIST       hold (the game's headless driver), careful, or all (default hold)\n"
           "  --seed N           seed of the first run; run i of a configuration plays seed N+i (default 1)\n"
           "  --jobs N           processes at once (default: one per core)\n"
           "  --out DIR          output directory (default ./balance)\n"
           "  --shard K/N        play only the K-th of N equal slices of the runs\n"
           "  --max-seconds S    game seconds after which a run counts as still driving (default 300)\n"
           "  --progression N    a sweep also simulates a player over N runs\n"
           "  --players N        progression: N simulated players, each from a fresh save (default 1)\n"
           "  --player KIND      progression: missions (plays for its missions, default) or driver (only drives)\n"
           "  --assets DIR       asset tree root holding published/\n"
           "  --scratch DIR      where each run's fresh save is made (default /dev/shm, else $TMPDIR or /tmp)\n"
           "  --no-report        write the CSV files only\n"
           "  --verbose          keep the game's log lines of every run\n";
}
