#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TempDir.h"
#include "engine/analytics/Analytics.h"

using engine::Analytics;

TEST(Analytics, ApplicationKeysAreTwentyUpperCaseLettersOrDigits) {
    EXPECT_TRUE(Analytics::isValidApplicationKey("ABCDEFGHIJ0123456789"));
    EXPECT_FALSE(Analytics::isValidApplicationKey("ABCDEFGHIJ012345678"));
    EXPECT_FALSE(Analytics::isValidApplicationKey("abcdefghij0123456789"));
    EXPECT_FALSE(Analytics::isValidApplicationKey("ABCDEFGHIJ01234567-9"));
}

TEST(Analytics, EntriesAreKeptAndWrittenAsJsonLines) {
    TempDir dir;
    Analytics analytics;
    analytics.setOutputFile(dir.file("a.jsonl"));
    EXPECT_FALSE(analytics.startSession("short"));
    EXPECT_TRUE(analytics.startSession("ABCDEFGHIJ0123456789"));
    analytics.logEvent("run_start", {{"truck", "truck3"}, {"quote", "say \"hi\""}});
    analytics.logEvent("driving", {}, true);
    analytics.endTimedEvent("driving");
    analytics.logPageView();
    ASSERT_EQ(analytics.entries().size(), 5u);
    EXPECT_EQ(analytics.entries()[1].params.at("truck"), "truck3");
    EXPECT_EQ(analytics.entries()[2].kind, "timedEvent");

    std::ifstream in(dir.file("a.jsonl"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], R"({"kind":"session","name":"ABCDEFGHIJ0123456789"})");
    EXPECT_EQ(lines[1], R"({"kind":"event","name":"run_start","params":{"quote":"say \"hi\"","truck":"truck3"}})");
    EXPECT_EQ(lines[4], R"({"kind":"pageView","name":""})");
}

// A long-lived installation's event log keeps only its newest events: past the
// limit the oldest whole lines go, and what is left is still one event a line.
TEST(Analytics, TheEventFileKeepsItsNewestLinesUnderTheLimit) {
    TempDir dir;
    const std::string path = dir.file("a.jsonl");
    {
        // A file left over from earlier runs, already past the limit, is cut when opened.
        std::ofstream old(path);
        for (int i = 0; i < 200; ++i) old << R"({"kind":"event","name":"old)" << i << "\"}\n";
    }
    Analytics analytics;
    constexpr std::size_t kLimit = 2000;
    analytics.setOutputFile(path, kLimit);
    EXPECT_LE(std::filesystem::file_size(path), kLimit);
    for (int i = 0; i < 500; ++i) {
        analytics.logEvent("event" + std::to_string(i));
        ASSERT_LE(std::filesystem::file_size(path), kLimit) << "after event " << i;
    }
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_GT(lines.size(), 10u);
    EXPECT_EQ(lines.back(), R"({"kind":"event","name":"event499"})");
    for (const std::string& line : lines) EXPECT_EQ(line.rfind(R"({"kind":"event","name":"event)", 0), 0u) << line;
    // Nothing in between was lost: the kept lines run on one after the other.
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(lines[i - 1], R"({"kind":"event","name":"event)" + std::to_string(500 - lines.size() + i - 1) + "\"}");
}
