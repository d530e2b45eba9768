#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "LabFiles.h"

namespace {

// Two trucks at two locations make four configurations, so the expected row counts below are
// multiples of four.
const std::vector<std::string> kSmallSweep = {"--trucks", "1,2", "--locations", "1,5"};

// Takes the first list by value, so a sweep can be extended several times without changing it.
std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST(BalanceLab, SweepWritesOneRowARunAndASelfContainedReport) {
    TempDir dir;
    const CommandResult r = balance(with({"--runs", "20", "--out", dir.file("out")}, kSmallSweep), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("runs/s"), std::string::npos) << r.out;

    const auto rows = readCsv(dir.file("out/runs.csv"));
    // Four configurations with 20 runs each make 80 rows.
    ASSERT_EQ(rows.size(), 80u);
    std::map<std::string, int> perConfiguration;
    for (const auto& row : rows) {
        ++perConfiguration[row.at("truck") + ":" + row.at("location")];
        EXPECT_TRUE(row.at("end") == "police" || row.at("end") == "wreck" || row.at("end") == "driving");
        // Joined as text, the three levels must read 1, 1 and 1, which is what a sweep without
        // --levels uses.
        EXPECT_EQ(row.at("engine") + row.at("shocks") + row.at("tires"), "111");
        EXPECT_GE(std::stof(row.at("health")), 0.0f);
        EXPECT_GE(std::stoi(row.at("rollovers")), 0);
    }
    EXPECT_EQ(perConfiguration, (std::map<std::string, int>{{"1:1", 20}, {"1:5", 20}, {"2:1", 20}, {"2:5", 20}}));
    // Twenty seeds give twenty different runs, not one run copied.
    std::set<std::string> distances;
    for (const auto& row : rows)
        if (row.at("truck") == "1" && row.at("location") == "1") distances.insert(row.at("distance"));
    // Asks for more than half of the 20 distances to differ, so a few equal ones are accepted.
    EXPECT_GT(distances.size(), 10u);

    const std::string report = readFile(dir.file("out/report.html"));
    ASSERT_FALSE(report.empty());
    EXPECT_NE(report.find("src=\"data:image/png;base64,"), std::string::npos);
    EXPECT_EQ(report.find("src=\"http"), std::string::npos);
    EXPECT_EQ(report.find("src=\"file"), std::string::npos);
}

TEST(BalanceLab, SameSeedGivesTheSameFileWithOneProcessOrEight) {
    TempDir dir;
    const std::vector<std::string> sweep = with({"--runs", "3", "--style", "all", "--seed", "11", "--no-report"}, kSmallSweep);
    const CommandResult one = balance(with(sweep, {"--jobs", "1", "--out", dir.file("one")}), dir);
    ASSERT_EQ(one.status, 0) << one.err;
    const CommandResult eight = balance(with(sweep, {"--jobs", "8", "--out", dir.file("eight")}), dir);
    ASSERT_EQ(eight.status, 0) << eight.err;
    const std::string a = readFile(dir.file("one/runs.csv")), b = readFile(dir.file("eight/runs.csv"));
    // Three seeds, four configurations and two styles give 24 rows, and the header makes 25.
    EXPECT_EQ(lines(a).size(), 25u);
    // Compared byte for byte, so row order may not depend on which process finishes first.
    EXPECT_EQ(a, b);

    // The careful style is a different driver: somewhere it changes how a run goes.
    const auto rows = readCsv(dir.file("one/runs.csv"));
    std::map<std::string, std::string> hold, careful;
    for (const auto& row : rows) {
        // The key leaves the style out, so the same truck, location and seed has one entry in each
        // map. Each map holds 4 * 3 = 12 runs, and a single differing outcome is enough to make
        // the maps unequal.
        const std::string key = row.at("truck") + ":" + row.at("location") + ":" + row.at("seed");
        (row.at("style") == "hold" ? hold : careful)[key] = row.at("distance") + "/" + row.at("frames");
    }
    ASSERT_EQ(hold.size(), 12u);
    ASSERT_EQ(careful.size(), 12u);
    EXPECT_NE(hold, careful);
}

TEST(BalanceLab, ShardsMergedEqualTheWholeSweep) {
    TempDir dir;
    const std::vector<std::string> sweep = with({"--runs", "4", "--no-report"}, kSmallSweep);
    ASSERT_EQ(balance(with(sweep, {"--out", dir.file("whole")}), dir).status, 0);
    std::vector<std::string> merge = {"merge", "--no-report", "--out", dir.file("merged")};
    std::size_t shardRows = 0;
    for (const char* shard : {"1/3", "2/3", "3/3"}) {
        // shard[0] is the shard's number, so "2/3" writes to the directory shard2.
        const std::string out = dir.file(std::string("shard") + shard[0]);
        const CommandResult r = balance(with(sweep, {"--shard", shard, "--out", out}), dir);
        ASSERT_EQ(r.status, 0) << r.err;
        shardRows += readCsv(out + "/runs.csv").size();
        merge.push_back(out);
    }
    // Four configurations with 4 runs each are 16 rows, so the shards together hold as many runs
    // as the whole sweep. The file comparison below then shows that merging also restores the
    // contents and the order.
    EXPECT_EQ(shardRows, 16u);
    const CommandResult merged = balance(merge, dir);
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(readFile(dir.file("merged/runs.csv")), readFile(dir.file("whole/runs.csv")));

    // Overlapping shards would count runs twice.
    const CommandResult twice = balance({"merge", "--no-report", "--out", dir.file("twice"), dir.file("shard1"), dir.file("shard1")}, dir);
    // Given the same shard directory two times, merge must fail and say why.
    EXPECT_NE(twice.status, 0);
    EXPECT_NE(twice.err.find("twice"), std::string::npos) << twice.err;
}

// A bot run of the lab is the game program's own seeded headless run.
struct SameRunCase {
    int location, truck;
    unsigned seed;
};

class BalanceLabSameRun : public testing::TestWithParam<SameRunCase> {};

TEST_P(BalanceLabSameRun, EqualsTheGameProgramsHeadlessRun) {
    const SameRunCase c = GetParam();
    TempDir dir;
    const CommandResult lab = balance({"--runs", "1", "--trucks", std::to_string(c.truck), "--locations",
                                std::to_string(c.location), "--seed", std::to_string(c.seed), "--no-report", "--out",
                                dir.file("lab")},
                               dir);
    ASSERT_EQ(lab.status, 0) << lab.err;
    const auto rows = readCsv(dir.file("lab/runs.csv"));
    ASSERT_EQ(rows.size(), 1u);
    const auto& row = rows.front();

    // --run takes the location before the truck, so the case {5, 2, 7} becomes "5:2" with seed 7.
    const CommandResult game = runRidgehaul({"--headless", "--run", std::to_string(c.location) + ":" + std::to_string(c.truck),
                                    "--seed", std::to_string(c.seed), "--frames", "30000", "--data-dir",
                                    dir.file("game")},
                                   dir.path(), {});
    ASSERT_EQ(game.status, 0) << game.err;
    float miles = 0;
    int coins = 0, checkpoints = 0;
    char ended[64] = {};
    const std::size_t at = game.out.find("ridgehaul: run: ");
    ASSERT_NE(at, std::string::npos) << game.out;
    // %*f reads the seconds without storing them, so four conversions are counted, not five. %63
    // leaves the last byte of ended for the terminator.
    ASSERT_EQ(std::sscanf(game.out.c_str() + at, "ridgehaul: run: %f miles, %d coins, %d checkpoints, %*f s, ended: %63[^\n]",
                          &miles, &coins, &checkpoints, ended),
              4)
        << game.out;
    // Both distances are printed with two decimals and compared as text, so digits beyond those
    // the game prints cannot make them differ.
    char labMiles[32];
    std::snprintf(labMiles, sizeof labMiles, "%.2f", static_cast<double>(std::stof(row.at("distance"))));
    char gameMiles[32];
    std::snprintf(gameMiles, sizeof gameMiles, "%.2f", static_cast<double>(miles));
    EXPECT_STREQ(labMiles, gameMiles);
    EXPECT_EQ(std::stoi(row.at("coins")), coins);
    EXPECT_EQ(std::stoi(row.at("checkpoints")), checkpoints);
    // The programs word the endings differently, so the game's phrase is translated first. An
    // ending outside this map fails, which means each case must use a seed whose run ends in an
    // arrest or a wreck.
    const std::map<std::string, std::string> endOf = {{"caught by the police", "police"}, {"wrecked", "wreck"}};
    ASSERT_TRUE(endOf.count(ended)) << ended;
    EXPECT_EQ(row.at("end"), endOf.at(ended));
}

INSTANTIATE_TEST_SUITE_P(Runs, BalanceLabSameRun,
                         testing::Values(SameRunCase{1, 1, 3}, SameRunCase{5, 2, 7}, SameRunCase{3, 6, 12}),
                         [](const testing::TestParamInfo<SameRunCase>& info) {
                             // Builds names such as location5_truck2_seed7; googletest accepts
                             // only letters, digits and underscores here.
                             return "location" + std::to_string(info.param.location) + "_truck" +
                                    std::to_string(info.param.truck) + "_seed" + std::to_string(info.param.seed);
                         });

// The results screen comes a second after the police catch the truck. A frame
// limit inside that second found the driving screen up with the run over: the lab
// refused the run and the game program said "still driving".
TEST(BalanceLab, ARunEndedJustBeforeTheFrameLimitCountsAsEnded) {
    TempDir dir;
    auto sweep = [&](const std::string& out, const std::string& seconds) {
        const CommandResult r = balance({"--runs", "1", "--trucks", "2", "--locations", "3", "--seed", "5", "--no-report",
                                         "--max-seconds", seconds, "--out", dir.file(out)},
                                        dir);
        EXPECT_EQ(r.status, 0) << r.err;
        const auto rows = readCsv(dir.file(out + "/runs.csv"));
        return rows.size() == 1 ? rows.front() : std::map<std::string, std::string>{};
    };
    const auto whole = sweep("whole", "300");
    ASSERT_EQ(whole.count("end") ? whole.at("end") : "", "police") << "the run must end by the police to show this";
    // Whole seconds below the results screen's frame: inside its second of delay.
    const long limit = (std::stol(whole.at("frames")) - 1) / 60;
    const auto cut = sweep("cut", std::to_string(limit));
    ASSERT_FALSE(cut.empty()) << "the run was refused";
    EXPECT_EQ(cut.at("end"), "police");
    EXPECT_EQ(cut.at("distance"), whole.at("distance"));
    EXPECT_EQ(cut.at("coins"), whole.at("coins"));

    const CommandResult game = runRidgehaul({"--headless", "--run", "3:2", "--seed", "5", "--frames",
                                             std::to_string(limit * 60), "--data-dir", dir.file("game")},
                                            dir.path(), {});
    EXPECT_EQ(game.status, 0) << game.err;
    EXPECT_NE(game.out.find("ended: caught by the police"), std::string::npos) << game.out;
}

// A run whose upgrade levels could not be written (a scratch folder where no file
// may grow) plays no run and writes no row, and the sweep says how many failed.
TEST(BalanceLab, ARunWhoseLevelsCouldNotBeWrittenIsNotRecorded) {
    TempDir dir;
    const std::string sweep = std::string("exec ") + BALANCE_BINARY + " --runs 2 --levels 5/5/5 --jobs 1 --no-report" +
                              " --out " + dir.file("out") + " --scratch " + dir.path();
    // No file may grow past 0 bytes, and the signal that would say so is ignored:
    // every write fails as on a full disk. What the sweep says goes through a pipe,
    // which has no such limit.
    CommandResult r = runRidgehaul(
        {"-c", "set -o pipefail; (trap '' XFSZ; ulimit -f 0; " + sweep + ") 2>&1 | cat >&2"}, dir.path(), {},
        "/bin/bash");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("the upgrade levels could not be written"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("2 of 2 runs failed"), std::string::npos) << r.err;
    EXPECT_EQ(readCsv(dir.file("out/runs.csv")).size(), 0u);
}

TEST(BalanceLab, BadCommandLinesAreRefusedWithAReason) {
    TempDir dir;
    const std::vector<std::vector<std::string>> bad = {
        {"--trucks", "11"}, {"--levels", "1/1"}, {"--levels", "6/1/1"}, {"--shard", "3/2"},
        {"--style", "reckless"}, {"--runs", "0"}, {"--frobnicate"}, {"merge", "--out", dir.file("m")},
        {"progression", "--players", "0"}, {"progression", "--player", "robot"},
    };
    for (const auto& args : bad) {
        const CommandResult r = balance(args, dir);
        EXPECT_EQ(r.status, 2) << args.front();
        EXPECT_NE(r.err.find("ridgehaul-balance: "), std::string::npos) << args.front();
    }
}

// A player from a fresh save, settled by the results screen after every run.
// The sanitizer build plays a shorter career (its runs are many times slower)
// and checks the books; the milestones are the release build's to check. The
// player plays for its missions; its runs go further (and last longer) than
// the driver's, so the career is 100 runs.
TEST(BalanceLab, ProgressionOf100RunsReachesRank5AndLocation2WithoutDebt) {
    constexpr int kRuns = BALANCE_PROGRESSION_RUNS;
    TempDir dir;
    const CommandResult r =
        balance({"progression", "--runs", std::to_string(kRuns), "--no-report", "--out", dir.file("p")}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = readCsv(dir.file("p/progression.csv"));
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kRuns));
    int rank = 0, locations = 0, lastXp = 0;
    for (const auto& row : rows) {
        EXPECT_GE(std::stoi(row.at("coins")), 0) << "run " << row.at("run");
        EXPECT_GE(std::stoi(row.at("dollars")), 0) << "run " << row.at("run");
        EXPECT_GE(std::stoi(row.at("rank")), rank) << "run " << row.at("run");
        EXPECT_GE(std::stoi(row.at("xp")), lastXp) << "run " << row.at("run");
        rank = std::stoi(row.at("rank"));
        lastXp = std::stoi(row.at("xp"));
        locations = std::max(locations, std::stoi(row.at("locations_open")));
    }
    EXPECT_GT(lastXp, 0);
    if (kRuns < 100) return;
    EXPECT_GE(rank, 5);
    EXPECT_GE(locations, 2);
    // Location 2 is not only open: the player drives there.
    bool drove2 = false;
    for (const auto& row : rows) drove2 = drove2 || row.at("location") == "2";
    EXPECT_TRUE(drove2);
}

// The player who plays for its missions, on a mission list of our own: an
// asset tree that is the shipped one but for achievements1.json. Each case is
// one kind the player acts for; the run that completes the mission is checked
// for what the kind asks (the power-up fired, the police catch inside the half
// mile). The player who only drives completes none of these.
struct MissionCase {
    const char* kind;
    const char* list;  // the mission list, JSON
    int runs;
    const char* slug;  // the mission that must be completed
    const char* used;  // the power-up the completing run fired, or ""
};

void PrintTo(const MissionCase& c, std::ostream* os) { *os << c.kind; }

class MissionPlayerCompletes : public ::testing::TestWithParam<MissionCase> {};

namespace {
// An asset tree whose published files are the shipped ones, linked, but for the mission list.
std::string assetTreeWithMissions(const TempDir& dir, const std::string& list) {
    namespace fs = std::filesystem;
    const fs::path published = fs::path(dir.file("assets")) / "published";
    fs::create_directories(published);
    for (const auto& entry : fs::directory_iterator(fs::path(RIDGEHAUL_ASSET_DIR) / "published"))
        if (entry.path().filename() != "achievements1.json")
            fs::create_symlink(entry.path(), published / entry.path().filename());
    std::ofstream(published / "achievements1.json") << list;
    return dir.file("assets");
}

// Six missions a first run or two completes (one of each kind, as only one of
// a kind is offered at a time), so the player has the dollars of a wrench.
#define RIDGEHAUL_SIX_DOLLARS                                                                             \
    R"({"slug": "m", "name": "m", "priority": 1, "groupname": "miles", "progressrequired": 0.2},)"           \
    R"({"slug": "c", "name": "c", "priority": 2, "groupname": "checkpoints", "progressrequired": 1},)"       \
    R"({"slug": "g", "name": "g", "priority": 3, "groupname": "totalcargo", "progressrequired": 0},)"        \
    R"({"slug": "tm", "name": "tm", "priority": 4, "groupname": "totalmiles", "progressrequired": 0.2},)"    \
    R"({"slug": "tc", "name": "tc", "priority": 5, "groupname": "totalcheckpoints", "progressrequired": 1},)" \
    R"({"slug": "cg", "name": "cg", "priority": 6, "groupname": "cargo", "progressrequired": 0},)"
} // namespace

TEST_P(MissionPlayerCompletes, TheMissionThroughRealRuns) {
    const MissionCase& c = GetParam();
    TempDir dir;
    const std::string assets = assetTreeWithMissions(dir, c.list);
    for (const char* player : {"missions", "driver"}) {
        SCOPED_TRACE(player);
        const std::string out = dir.file(player);
        const CommandResult r = balance({"progression", "--runs", std::to_string(c.runs), "--seed", "7", "--player",
                                         player, "--assets", assets, "--no-report", "--out", out},
                                        dir);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto rows = readCsv(out + "/progression.csv");
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.runs));
        const std::map<std::string, std::string>* done = nullptr;
        for (const auto& row : rows) {
            std::istringstream slugs(row.at("completed"));
            for (std::string slug; std::getline(slugs, slug, ';');)
                if (slug == c.slug && !done) done = &row;
        }
        if (std::string(player) == "driver") {
            EXPECT_EQ(done, nullptr) << "the driver completed " << c.slug;
            continue;
        }
        ASSERT_NE(done, nullptr) << c.slug << " not completed in " << c.runs << " runs";
        if (*c.used) {
            EXPECT_NE(done->at("used").find(c.used), std::string::npos) << done->at("used");
        }
        if (std::string(c.kind) == "cop") {
            EXPECT_EQ(done->at("end"), "police");
            EXPECT_GE(std::stof(done->at("distance")), 1.0f);
            EXPECT_LE(std::stof(done->at("distance")), 1.5f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MissionPlayerCompletes,
    ::testing::Values(
        // The first run earns the coins; the second buys nitrous in the shop and fires it.
        MissionCase{"nitrous", R"([{"slug": "n", "name": "n", "priority": 1, "groupname": "nitrous"}])", 2, "n",
                    "nitrous"},
        MissionCase{"doubler", R"([{"slug": "d", "name": "d", "priority": 1, "groupname": "doubler"}])", 2, "d",
                    "doubler"},
        // Driven to a mile, then braked there until the police arrive.
        MissionCase{"cop",
                    R"([{"slug": "b", "name": "b", "priority": 1, "groupname": "cop", "progressrequired": 1}])", 3,
                    "b", ""},
        // Six dollars first, then the wrench is bought and used.
        MissionCase{"wrench",
                    "[" RIDGEHAUL_SIX_DOLLARS R"({"slug": "w", "name": "w", "priority": 7, "groupname": "wrench"}])",
                    6, "w", "wrench"}),
    [](const ::testing::TestParamInfo<MissionCase>& info) { return std::string(info.param.kind); });

// Pids of the processes whose parent is `parent` and that have not ended.
std::vector<pid_t> liveChildrenOf(pid_t parent) {
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent && state != 'Z' && state != 'X') children.push_back(std::stoi(name));
    }
    return children;
}

bool ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const auto close = line.rfind(')');
    return close != std::string::npos && (line[close + 2] == 'Z' || line[close + 2] == 'X');
}

// A lab killed in the middle of its work takes its runs with it: none goes on
// playing (and filling the scratch folder) with nobody to read its row.
TEST(BalanceLab, KilledItLeavesNoRunPlaying) {
    TempDir dir;
    const pid_t lab = ::fork();
    ASSERT_GE(lab, 0);
    if (lab == 0) {
        // Two players of a long career: each child plays for minutes.
        ::execl(BALANCE_BINARY, BALANCE_BINARY, "progression", "--runs", "5000", "--players", "2", "--jobs", "2",
                "--no-report", "--out", dir.file("out").c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::vector<pid_t> runs;
    for (int i = 0; i < 400 && runs.size() < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        runs = liveChildrenOf(lab);
    }
    ASSERT_EQ(runs.size(), 2u);
    ::kill(lab, SIGKILL);
    ::waitpid(lab, nullptr, 0);
    for (pid_t run : runs) {
        for (int i = 0; i < 200 && !ended(run); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(ended(run)) << "run " << run << " still playing";
        if (!ended(run)) ::kill(run, SIGKILL);
    }
}
