#include <gtest/gtest.h>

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
