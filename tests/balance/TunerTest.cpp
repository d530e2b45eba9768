// The truck tuner as its users run it: a small search (two trucks, a few
// generations, few seeds) writes each generation's best, carries on from its
// CSV after a stop, and plays its candidates as the lab's sweep plays runs.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "LabFiles.h"

namespace {

std::vector<std::string> smallTune(const std::string& out, int generations) {
    return {"tune", "--trucks", "8,2", "--generations", std::to_string(generations), "--population", "4",
            "--seeds", "2", "--locations", "1", "--style", "hold", "--max-seconds", "40", "--jobs", "4",
            "--out", out};
}

} // namespace

TEST(TruckTuner, SmallSearchWritesEachGenerationAndResumesFromItsCsv) {
    TempDir dir;
    const std::string out = dir.file("tune");
    CommandResult r = balance(smallTune(out, 2), dir);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string firstLog = readFile(out + "/tune.csv");
    auto rows = readCsv(out + "/tune.csv");
    ASSERT_EQ(rows.size(), 4u) << firstLog;
    // Truck 8 first (it is unlocked first), then truck 2 against truck 8's best.
    const std::vector<std::pair<std::string, std::string>> expected = {{"8", "1"}, {"8", "2"}, {"2", "1"}, {"2", "2"}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].at("search"), expected[i].first);
        EXPECT_EQ(rows[i].at("generation"), expected[i].second);
        EXPECT_EQ(std::stoi(rows[i].at("evaluations")), 4 * std::stoi(expected[i].second));
        const std::string& params = rows[i].at("params");
        EXPECT_EQ(params.rfind(expected[i].first + ":", 0), 0u) << params;
        EXPECT_NE(params.find(";radius="), std::string::npos) << params;
        EXPECT_GE(std::stoi(rows[i].at("failed")), 0);
    }
    const std::string best = readFile(out + "/best.json");
    EXPECT_NE(best.find("\"8\""), std::string::npos) << best;
    EXPECT_NE(best.find("\"2\""), std::string::npos) << best;

    // Stopped after two generations, asked for three: it goes on from the CSV.
    r = balance(smallTune(out, 3), dir);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("truck(s) 8 resume after generation 2 (8 evaluations)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("truck(s) 2 resume after generation 2 (8 evaluations)"), std::string::npos) << r.out;
    const std::string secondLog = readFile(out + "/tune.csv");
    EXPECT_EQ(secondLog.substr(0, firstLog.size()), firstLog) << "the generations written stay as they were";
    rows = readCsv(out + "/tune.csv");
    ASSERT_EQ(rows.size(), 6u) << secondLog;
    EXPECT_EQ(rows[4].at("search"), "8");
    EXPECT_EQ(rows[4].at("generation"), "3");
    EXPECT_EQ(rows[4].at("evaluations"), "12");
    EXPECT_EQ(rows[5].at("search"), "2");
    EXPECT_EQ(rows[5].at("generation"), "3");

    // Asked for no more than it has, it plays nothing.
    r = balance(smallTune(out, 3), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(out + "/tune.csv"), secondLog);
}

// A candidate's run is the run the sweep plays for the same truck, location,
// levels and seed when its bodies are the shipped ones.
TEST(TruckTuner, EvaluatePlaysTheSweepsRuns) {
    TempDir dir;
    const std::string assets = std::string(RIDGEHAUL_ASSETS_ROOT);
    std::string plan;
    for (int seed = 1; seed <= 2; ++seed)
        plan += "shipped," + assets + ",2,1,5/5/5,hold," + std::to_string(seed) + ",18000\n";
    writeFile(dir.file("plan.txt"), plan);
    CommandResult r = balance({"evaluate", dir.file("plan.txt"), "--out", dir.file("runs.csv"), "--jobs", "2"}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto evaluated = readCsv(dir.file("runs.csv"));
    r = balance({"--runs", "2", "--trucks", "2", "--levels", "5/5/5", "--assets", assets, "--no-report", "--out",
                 dir.file("sweep")},
                dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto swept = readCsv(dir.file("sweep/runs.csv"));
    ASSERT_EQ(evaluated.size(), 2u);
    ASSERT_EQ(swept.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(evaluated[i].at("candidate"), "shipped");
        for (const char* field : {"seed", "distance", "coins", "rollovers", "end", "frames"})
            EXPECT_EQ(evaluated[i].at(field), swept[i].at(field)) << field;
        EXPECT_EQ(evaluated[i].at("load_start"), "3") << "truck 2 starts with three barrels";
        EXPECT_LE(std::stoi(evaluated[i].at("load_kept")), 3);
        EXPECT_GT(std::stof(evaluated[i].at("top")), 0.0f);
    }

    // A plan line that does not name a run is refused with the line it is on.
    writeFile(dir.file("bad.txt"), "shipped," + assets + ",2,1,5/5/5,hold,1,18000\nshipped," + assets + ",11,1\n");
    r = balance({"evaluate", dir.file("bad.txt"), "--out", dir.file("bad.csv")}, dir);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("line 2 of the plan"), std::string::npos) << r.err;
}
