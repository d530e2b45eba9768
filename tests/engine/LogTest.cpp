/*
 * Checks which levels reach standard error, that LogCapture receives lines whatever the threshold,
 * and that level names parse back. The first two tests run oneOfEach inside stderrOf, which points
 * file descriptor 2 at a temporary file for the length of the call. Threshold and prefix are
 * process-wide, so the helper returns the threshold to its earlier value and leaves the prefix
 * empty.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "TempDir.h"
#include "engine/core/Log.h"

using engine::LogLevel;

namespace {
// What the log writes to standard error while `body` runs, at `threshold`.
template <typename Body>
std::string stderrOf(LogLevel threshold, const std::string& prefix, Body body) {
    TempDir dir;
    const std::string path = dir.file("stderr.txt");
    std::fflush(stderr);
    // Keeps a second descriptor on the real standard error; once dup2 replaces descriptor 2 this
    // is the only way back.
    const int saved = dup(2);
    FILE* file = std::fopen(path.c_str(), "w");
    dup2(fileno(file), 2);
    const LogLevel before = engine::logLevel();
    engine::setLogLevel(threshold);
    engine::setLogPrefix(prefix);
    body();
    engine::setLogPrefix("");
    engine::setLogLevel(before);
    // Anything still buffered must go out while descriptor 2 is the file, or it would land on the
    // terminal and be missing from the result.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::fclose(file);
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs from most to least severe; the expected texts and the index of the debug line in the
// capture depend on this order.
void oneOfEach() {
    engine::logError("cannot go on");
    engine::logWarning("settings.json is corrupt");
    engine::logInfo("set up");
    engine::log("sql = INSERT");
}
} // namespace

// The terminal shows the lines up to the threshold, each with the one prefix;
// warnings and errors by default.
TEST(Log, StandardErrorShowsTheLevelsUpToTheThreshold) {
    struct Case {
        LogLevel threshold;
        const char* expected;
    } cases[] = {
        {LogLevel::Error, "rh: error: cannot go on\n"},
        {LogLevel::Warning, "rh: error: cannot go on\nrh: warning: settings.json is corrupt\n"},
        {LogLevel::Info, "rh: error: cannot go on\nrh: warning: settings.json is corrupt\nrh: set up\n"},
        {LogLevel::Debug,
         "rh: error: cannot go on\nrh: warning: settings.json is corrupt\nrh: set up\nrh: debug: sql = INSERT\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(stderrOf(c.threshold, "rh", oneOfEach), c.expected) << engine::logLevelName(c.threshold);
    // Shows both the default and that stderrOf put the threshold back after each case.
    EXPECT_EQ(engine::logLevel(), LogLevel::Warning);
}

// Tests read the game's lines whatever the terminal shows: all at once or by level.
TEST(Log, SinksReceiveEveryLevelWithItsText) {
    // Has to exist before the lines are logged, since it is what collects them.
    engine::LogCapture capture;
    stderrOf(LogLevel::Error, "rh", oneOfEach);
    ASSERT_EQ(capture.lines().size(), 4u);
    EXPECT_EQ(capture.lines()[3], "sql = INSERT");
    EXPECT_TRUE(capture.contains(LogLevel::Debug, "sql = "));
    EXPECT_FALSE(capture.contains(LogLevel::Warning, "sql = "));
    EXPECT_EQ(capture.lines(LogLevel::Warning), std::vector<std::string>{"settings.json is corrupt"});
}

TEST(Log, LevelNamesReadBack) {
    for (LogLevel level : {LogLevel::Error, LogLevel::Warning, LogLevel::Info, LogLevel::Debug}) {
        // Starts at Error, so for the other three levels the comparison proves that parsing wrote
        // its result.
        LogLevel read = LogLevel::Error;
        EXPECT_TRUE(engine::parseLogLevel(engine::logLevelName(level), read));
        EXPECT_EQ(read, level);
    }
    // Names match by exact case, and a failed parse leaves the output argument as it was.
    LogLevel untouched = LogLevel::Info;
    EXPECT_FALSE(engine::parseLogLevel("DEBUG", untouched));
    EXPECT_FALSE(engine::parseLogLevel("", untouched));
    EXPECT_EQ(untouched, LogLevel::Info);
}
