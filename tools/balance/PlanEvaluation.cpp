/*
 * Plays a plan of runs in forked processes and writes their results as one CSV. The whole plan is
 * read and checked first, so a bad line ends the command before any run starts. Each run plays in
 * a child with its own probe and hands back its columns as text; the parent puts the candidate in
 * front and keeps the row under the run's plan index. Rows therefore come out in plan order,
 * whichever run ends first, and a failed run leaves a gap that is skipped.
 */
#include "PlanEvaluation.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "BalanceOptions.h"
#include "BodyProbe.h"
#include "ProcessPool.h"
#include "SeededRun.h"

namespace {
struct PlannedRun {
    std::string candidate;
    SeededRun::Setup setup;
};

// An empty part in the middle is kept, but a separator at the very end adds none: "1/2/" gives two
// parts, and an empty text gives none.
std::vector<std::string> splitOn(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, sep)) parts.push_back(part);
    return parts;
}

// The whole text must be a number, so "3x" is refused. A value too big for long is clamped by
// strtol to the type's limit, which the range check then turns away. `out` changes only on
// success.
bool toLong(const std::string& text, long low, long high, long& out) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < low || v > high) return false;
    out = v;
    return true;
}

bool parseLine(const std::string& line, PlannedRun& run, std::string& why) {
    const std::vector<std::string> f = splitOn(line, ',');
    if (f.size() != 8) {
        why = "wants 8 fields";
        return false;
    }
    run.candidate = f[0];
    run.setup.assetsDir = f[1];
    long truck = 0, location = 0, seed = 0, frames = 0;
    const std::vector<std::string> levels = splitOn(f[4], '/');
    long e = 0, s = 0, t = 0;
    const auto style = styleNamed(f[5]);
    // The candidate is written to the CSV unquoted, hence no quote mark in it; a comma cannot
    // occur after the split. Levels "3/2/5" mean engine 3, shocks 2, tires 5.
    if (run.candidate.empty() || run.candidate.find_first_of("\"") != std::string::npos || f[1].empty() ||
        !toLong(f[2], 1, 10, truck) || !toLong(f[3], 1, 5, location) || levels.size() != 3 ||
        !toLong(levels[0], 1, 5, e) || !toLong(levels[1], 1, 5, s) || !toLong(levels[2], 1, 5, t) || !style ||
        !toLong(f[6], 0, 4000000000L, seed) || !toLong(f[7], 1, 100000000, frames)) {
        why = "has a field out of range";
        return false;
    }
    run.setup.truck = static_cast<int>(truck);
    run.setup.location = static_cast<int>(location);
    run.setup.engine = static_cast<int>(e);
    run.setup.shocks = static_cast<int>(s);
    run.setup.tires = static_cast<int>(t);
    run.setup.style = *style;
    run.setup.seed = static_cast<unsigned>(seed);
    run.setup.maxFrames = frames;
    return true;
}
} // namespace

int PlanEvaluation::run(const BalanceOptions& o) {
    if (o.inputs.size() != 1) {
        std::fprintf(stderr, "ridgehaul-balance: evaluate wants one plan file\n");
        return 2;
    }
    std::ifstream in(o.inputs.front());
    if (!in) {
        std::fprintf(stderr, "ridgehaul-balance: cannot read the plan %s\n", o.inputs.front().c_str());
        return 1;
    }
    std::vector<PlannedRun> plan;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        // Blank and comment lines count too, so the number in a message matches the file.
        ++number;
        if (line.empty() || line[0] == '#') continue;
        PlannedRun run;
        std::string why;
        if (!parseLine(line, run, why)) {
            std::fprintf(stderr, "ridgehaul-balance: line %d of the plan %s\n", number, why.c_str());
            return 1;
        }
        plan.push_back(run);
    }
    std::vector<std::string> rows(plan.size());
    int failures = 0;
    const auto started = std::chrono::steady_clock::now();
    ProcessPool pool(o.jobs, !o.verbose);
    std::string error;
    const bool ran = pool.run(
        plan.size(),
        [&](std::size_t i, std::string& text) {
            BodyProbe probe;
            SeededRun::Setup setup = plan[i].setup;
            setup.onFrame = [&probe](PlayLayer& layer) { probe.onFrame(layer); };
            std::string why;
            auto row = SeededRun::play(setup, why);
            // This runs in the child, where changes to the parent's variables would be lost: only
            // `text` and the success flag travel back.
            text = row ? row->toCsv() + "," + probe.toCsv() : why;
            return row.has_value();
        },
        [&](std::size_t i, bool ok, const std::string& text) {
            if (ok) {
                rows[i] = plan[i].candidate + "," + text;
            } else {
                ++failures;
                std::fprintf(stderr, "ridgehaul-balance: run %d:%d seed %u of %s failed: %s\n", plan[i].setup.location,
                             plan[i].setup.truck, plan[i].setup.seed, plan[i].candidate.c_str(), text.c_str());
            }
        },
        error);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!ran) std::fprintf(stderr, "ridgehaul-balance: %s\n", error.c_str());
    std::ofstream out(o.out);
    out << "candidate," << RunRecord::csvHeader() << "," << BodyProbe::csvHeader() << "\n";
    for (const std::string& row : rows)
        if (!row.empty()) out << row << "\n";
    // Closing flushes the stream, so a failed last write shows in the check below.
    out.close();
    if (!out) {
        std::fprintf(stderr, "ridgehaul-balance: cannot write %s\n", o.out.c_str());
        return 1;
    }
    std::printf("%zu runs in %.2f s with %d jobs\n", plan.size() - static_cast<std::size_t>(failures), seconds, o.jobs);
    return failures > 0 || !ran ? 1 : 0;
}
