// ridgehaul-balance: thousands of seeded bot runs of the real game, played in
// parallel processes, collected in runs.csv; a simulated player's progression
// in progression.csv; and report.html with the plots a designer reads.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "BalanceOptions.h"
#include "PlanEvaluation.h"
#include "ProcessPool.h"
#include "ProgressionSim.h"
#include "ReportMaker.h"
#include "RunsTable.h"
#include "SeededRun.h"

namespace {

// Builds the whole list in a fixed nesting order, truck outermost and run index innermost, then
// cuts out this shard's part. Slices from separate invocations fit together only when each was
// given the same trucks, locations, levels, styles and run count, because a slice is just a range
// of positions in that list.
std::vector<SeededRun::Setup> sweepSetups(const BalanceOptions& o) {
    std::vector<SeededRun::Setup> all;
    for (int truck : o.trucks)
        for (int location : o.locations)
            for (const auto& level : o.levels)
                for (DriveStyle style : o.styles)
                    for (int r = 0; r < o.runs; ++r) {
                        SeededRun::Setup s;
                        s.truck = truck;
                        s.location = location;
                        s.engine = level[0];
                        s.shocks = level[1];
                        s.tires = level[2];
                        s.style = style;
                        // Every combination gets the same seeds: with o.seed 100 and three runs,
                        // each truck, location, level and style plays 100, 101 and 102.
                        // Differences between combinations are thus compared on equal seeds.
                        s.seed = o.seed + static_cast<unsigned>(r);
                        s.maxFrames = o.maxFrames();
                        s.assetsDir = o.assets;
                        all.push_back(s);
                    }
    // The K-th of N equal slices.
    const std::size_t begin = all.size() * static_cast<std::size_t>(o.shard - 1) / static_cast<std::size_t>(o.shards);
    // The shard number counts from 1 and must lie in 1..shards. One shard's end is computed
    // exactly like the next one's begin, so no setup is lost or played twice: ten setups in three
    // shards give 0-3, 3-6 and 6-10, the end being exclusive. Multiplying before dividing lets the
    // remainder spread over the slices.
    const std::size_t end = all.size() * static_cast<std::size_t>(o.shard) / static_cast<std::size_t>(o.shards);
    return std::vector<SeededRun::Setup>(all.begin() + static_cast<long>(begin), all.begin() + static_cast<long>(end));
}

bool makeOutDir(const std::string& dir) {
    // The error code keeps create_directories from throwing; the check that follows decides, so a
    // directory that already exists is accepted.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!std::filesystem::is_directory(dir)) {
        std::fprintf(stderr, "ridgehaul-balance: cannot make the output directory %s\n", dir.c_str());
        return false;
    }
    return true;
}

std::string inDir(const std::string& dir, const char* file) { return (std::filesystem::path(dir) / file).string(); }

// Returns a process exit status, which callers pass on as their own. Not asking for a report
// counts as success.
int makeReport(const BalanceOptions& o) {
    if (!o.report) return 0;
    std::string error;
    if (!ReportMaker::make(o.out, error)) {
        std::fprintf(stderr, "ridgehaul-balance: %s\n", error.c_str());
        return 1;
    }
    std::printf("report: %s\n", inDir(o.out, "report.html").c_str());
    return 0;
}

// Plays the slice through the pool, then writes the table, the optional progression and the
// report. Failed runs don't stop these steps; they only make the final status 1.
int sweep(const BalanceOptions& o) {
    if (!makeOutDir(o.out)) return 1;
    const std::vector<SeededRun::Setup> setups = sweepSetups(o);
    std::vector<RunRecord> rows;
    rows.reserve(setups.size());
    int failures = 0;
    const auto started = std::chrono::steady_clock::now();
    ProcessPool pool(o.jobs, !o.verbose);
    std::string error;
    const bool ran = pool.run(
        setups.size(),
        [&](std::size_t i, std::string& text) {
            std::string why;
            auto row = SeededRun::play(setups[i], why);
            // The text carries either the row as CSV or the reason for the failure, and the
            // returned flag tells the receiving callback which one it is.
            text = row ? row->toCsv() : why;
            return row.has_value();
        },
        [&](std::size_t i, bool ok, const std::string& text) {
            // A row that arrives but doesn't parse is counted as a failure too; the message then
            // shows the raw CSV text.
            auto row = ok ? RunRecord::fromCsv(text) : std::nullopt;
            if (row) {
                rows.push_back(*row);
            } else {
                ++failures;
                std::fprintf(stderr, "ridgehaul-balance: run %d:%d seed %u failed: %s\n", setups[i].location,
                             setups[i].truck, setups[i].seed, text.c_str());
            }
        },
        error);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // There is no return here, so the rows collected before the pool gave up are still written.
    if (!ran) std::fprintf(stderr, "ridgehaul-balance: %s\n", error.c_str());
    if (failures > 0)
        std::fprintf(stderr, "ridgehaul-balance: %d of %zu runs failed; they have no rows\n", failures, setups.size());
    std::printf("%zu runs in %.2f s with %d jobs: %.1f runs/s\n", rows.size(), seconds, o.jobs,
                seconds > 0 ? static_cast<double>(rows.size()) / seconds : 0.0);
    const std::string path = inDir(o.out, RunsTable::kFileName);
    if (!RunsTable::write(path, rows, error)) {
        std::fprintf(stderr, "ridgehaul-balance: %s\n", error.c_str());
        return 1;
    }
    std::printf("runs: %s\n", path.c_str());
    if (o.progressionRuns > 0) {
        // The progression has its own run count, set on a copy so that the sweep's options stay
        // unchanged for the report.
        BalanceOptions p = o;
        p.runs = o.progressionRuns;
        if (!ProgressionSim::run(p, error)) {
            std::fprintf(stderr, "ridgehaul-balance: progression: %s\n", error.c_str());
            return 1;
        }
    }
    const int reportStatus = makeReport(o);
    return failures > 0 || !ran ? 1 : reportStatus;
}

int runOne(BalanceOptions o) {
    // With a single shard the slice is the full list, so front() is the first combination with
    // seed o.seed, whatever shard was asked for. The option lists and the run count must not be
    // empty.
    o.shard = o.shards = 1;
    SeededRun::Setup s = sweepSetups(o).front();
    std::string error;
    auto row = SeededRun::play(s, error);
    if (!row) {
        std::fprintf(stderr, "ridgehaul-balance: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n%s\n", RunRecord::csvHeader(), row->toCsv().c_str());
    // This works because the run was played in this very process and not in a pool child.
    std::printf("game: %s\n", SeededRun::lastReport().c_str());
    return 0;
}

int merge(const BalanceOptions& o) {
    std::vector<RunRecord> rows;
    std::string error;
    std::string progression;
    for (const std::string& input : o.inputs) {
        const bool isDir = std::filesystem::is_directory(input);
        if (!RunsTable::read(isDir ? inDir(input, RunsTable::kFileName) : input, rows, error)) {
            std::fprintf(stderr, "ridgehaul-balance: %s\n", error.c_str());
            return 1;
        }
        // The first input directory that has a progression file supplies it; later ones are
        // ignored, and an input given as a plain file never brings one.
        if (isDir && progression.empty() && std::filesystem::exists(inDir(input, ProgressionSim::kFileName)))
            progression = inDir(input, ProgressionSim::kFileName);
    }
    std::sort(rows.begin(), rows.end());
    if (!RunsTable::checkUnique(rows, error)) {
        std::fprintf(stderr, "ridgehaul-balance: %s\n", error.c_str());
        return 1;
    }
    // Made only after all inputs were read and checked, so a bad or overlapping input leaves no
    // output behind.
    if (!makeOutDir(o.out)) return 1;
    const std::string path = inDir(o.out, RunsTable::kFileName);
    if (!RunsTable::write(path, rows, error)) {
        std::fprintf(stderr, "ridgehaul-balance: %s\n", error.c_str());
        return 1;
    }
    // A shard that also simulated the player brings its progression along.
    if (!progression.empty()) {
        std::error_code ec;
        std::filesystem::copy_file(progression, inDir(o.out, ProgressionSim::kFileName),
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
    std::printf("%zu runs merged into %s\n", rows.size(), path.c_str());
    return makeReport(o);
}

// Uses o.runs as given, whereas a sweep puts progressionRuns in its place.
int progression(const BalanceOptions& o) {
    if (!makeOutDir(o.out)) return 1;
    std::string error;
    if (!ProgressionSim::run(o, error)) {
        std::fprintf(stderr, "ridgehaul-balance: progression: %s\n", error.c_str());
        return 1;
    }
    return makeReport(o);
}

} // namespace

#ifndef RIDGEHAUL_BALANCE_TUNE_SCRIPT
#define RIDGEHAUL_BALANCE_TUNE_SCRIPT "tools/balance/tune.py"
#endif

// The tuner is a Python script (CMA-ES from Debian's python3-cmaes) that plays
// its candidates through this very program's `evaluate`.
int tune(int argc, char** argv) {
    // The link names the running binary itself, so the script calls this same build whatever the
    // working directory or PATH. Arguments after "tune" follow unchanged.
    std::vector<std::string> args = {"--lab", std::filesystem::read_symlink("/proc/self/exe").string()};
    for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
    std::string error;
    const int status = ReportMaker::runScript(RIDGEHAUL_BALANCE_TUNE_SCRIPT, args, error);
    if (status < 0) std::fprintf(stderr, "ridgehaul-balance: %s\n", error.c_str());
    // A negative status means the script gave no exit status of its own and becomes 1; otherwise
    // the script's status is passed through.
    return status < 0 ? 1 : status;
}

int main(int argc, char** argv) {
    // Handled before parsing, since the tuner's arguments belong to the script and not to
    // BalanceOptions.
    if (argc > 1 && std::string(argv[1]) == "tune") return tune(argc, argv);
    std::string error;
    auto options = BalanceOptions::parse(argc, argv, error);
    if (!options) {
        // The parser reports a help request as the error "help", which prints the usage to stdout
        // and exits with 0; real mistakes go to stderr with 2.
        if (error == "help") {
            std::printf("%s", BalanceOptions::usage().c_str());
            return 0;
        }
        std::fprintf(stderr, "ridgehaul-balance: %s\n%s", error.c_str(), BalanceOptions::usage().c_str());
        return 2;
    }
    // Every run starts from a fresh save; in memory its files cost no disk syncs.
    std::string scratch = options->scratch;
    // A directory chosen by the user wins. Without one or a writable /dev/shm, TMPDIR stays as it
    // was.
    if (scratch.empty() && access("/dev/shm", W_OK | X_OK) == 0) scratch = "/dev/shm";
    if (!scratch.empty()) {
        if (!std::filesystem::is_directory(scratch)) {
            std::fprintf(stderr, "ridgehaul-balance: the scratch directory %s does not exist\n", scratch.c_str());
            return 2;
        }
        // Set before any command starts, so that child processes inherit it.
        setenv("TMPDIR", scratch.c_str(), 1);
    }
    switch (options->command) {
    case BalanceOptions::Command::Sweep: return sweep(*options);
    case BalanceOptions::Command::Run: return runOne(*options);
    case BalanceOptions::Command::Merge: return merge(*options);
    case BalanceOptions::Command::Progression: return progression(*options);
    case BalanceOptions::Command::Evaluate: return PlanEvaluation::run(*options);
    case BalanceOptions::Command::Report: {
        BalanceOptions o = *options;
        // Without this, makeReport would return at once when the option wasn't given.
        o.report = true;
        return makeReport(o);
    }
    }
    return 2;
}
