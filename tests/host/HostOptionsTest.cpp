// The command line, the window's remembered state and where the program finds its assets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "AssetLocator.h"
#include "HostOptions.h"
#include "RunCommand.h"
#include "TempDir.h"
#include "WindowState.h"

namespace {
// Clears error first, so a message left from an earlier call cannot pass for one from this call. A
// refused command line comes back as an empty optional.
std::optional<HostOptions> parse(const std::vector<std::string>& args, std::string& error) {
    error.clear();
    return HostOptions::parse(args, error);
}

// Sets an environment variable for one scope, then puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string before the change, because setenv() may invalidate
        // the pointer that getenv() returned. had_ is kept apart from it, since a variable set to
        // nothing and one not set at all both leave old_ empty.
        if (const char* old = std::getenv(name)) old_ = old;
        had_ = std::getenv(name) != nullptr;
        // A null value removes the variable for the scope, while "" sets it to nothing; the
        // directory test below needs both.
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Holds the pointer, not a copy, so the name must outlive the object, as a string literal
    // does.
    const char* name_;
    std::string old_;
    bool had_ = false;
};
} // namespace

// Each malformed value is refused whole, with one line naming it.
TEST(HostOptions, MalformedValuesAreRefusedWithOneLine) {
    // Several cases sit just past a limit: 4294967296 is one more than a 32-bit unsigned seed can
    // hold, and truck 11 is one above the 10 accepted below. Others check that the whole text is
    // read, so "1:1junk" is not taken as 1:1. A flag standing alone lacks the value it needs.
    const std::vector<std::vector<std::string>> cases = {
        {"--run", "9:1"},   {"--run", "1:11"},   {"--run", "1:1junk"}, {"--run", "0:1"},   {"--run", "1"},
        {"--run", " 1:1"},  {"--run", "1:+1"},   {"--size", "0x0"},    {"--size", "960"},  {"--size", "960x640x2"},
        {"--size", "16x15"}, {"--frames", "-3"}, {"--frames", "3.5"},  {"--frames", ""},   {"--seed", "-1"},
        {"--seed", "4294967296"}, {"--data-dir", ""}, {"--script"},    {"--bogus"},        {"-v"},
        {"--leaderboard"}, {"--leaderboard", "ftp://scores.example.org"}, {"--leaderboard", "scores.example.org"},
        {"--leaderboard", "http://a b"},
    };
    for (const auto& args : cases) {
        std::string error;
        // Some cases have no second argument, so it is looked up only when it is there.
        EXPECT_FALSE(parse(args, error)) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_FALSE(error.empty()) << args[0];
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(HostOptions, GoodValuesAreRead) {
    std::string error;
    auto o = parse({"--run", "5:10", "--size", "1280x720", "--frames", "0", "--seed", "4294967295", "--fullscreen",
                    "--verbose", "--data-dir", "/tmp/x", "--leaderboard", "https://scores.example.org"},
                   error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->leaderboard, "https://scores.example.org");
    EXPECT_EQ(o->runLocation, 5);
    EXPECT_EQ(o->runTruck, 10);
    EXPECT_EQ(o->width, 1280);
    EXPECT_EQ(o->height, 720);
    EXPECT_TRUE(o->sizeGiven);
    // Zero frames is a legal count, unlike the -3 refused above.
    EXPECT_EQ(o->frames, 0);
    EXPECT_EQ(o->seed, 4294967295u);
    EXPECT_TRUE(o->fullscreen);
    EXPECT_TRUE(o->verbose);
    // A data directory given by hand holds the event log too.
    EXPECT_EQ(o->dataDir, "/tmp/x");
    EXPECT_EQ(o->stateDir, "/tmp/x");
}

// The XDG base directories count only when absolute; otherwise the home fallbacks.
TEST(HostOptions, DataAndStateDirectoriesFollowTheXdgRules) {
    // Pins the home directory, so the fallback paths come out the same on every machine.
    ScopedEnv home("HOME", "/home/player");
    struct Case {
        const char* data;
        const char* state;
        const char* dataDir;
        const char* stateDir;
    } cases[] = {
        {"/xdg/data", "/xdg/state", "/xdg/data/ridgehaul", "/xdg/state/ridgehaul"},
        {nullptr, nullptr, "/home/player/.local/share/ridgehaul", "/home/player/.local/state/ridgehaul"},
        {"", "", "/home/player/.local/share/ridgehaul", "/home/player/.local/state/ridgehaul"},
        {"relative/data", "./state", "/home/player/.local/share/ridgehaul", "/home/player/.local/state/ridgehaul"},
    };
    for (const Case& c : cases) {
        // Made anew on each pass and undone at its end, so no case sees the variables of the one
        // before. Unset, empty and relative values must all lead to the same fallback.
        ScopedEnv data("XDG_DATA_HOME", c.data);
        ScopedEnv state("XDG_STATE_HOME", c.state);
        std::string error;
        auto o = parse({"--headless"}, error);
        ASSERT_TRUE(o) << error;
        EXPECT_EQ(o->dataDir, c.dataDir);
        EXPECT_EQ(o->stateDir, c.stateDir);
    }
}

TEST(WindowState, RoundTripsAndFallsBackOnADamagedFile) {
    TempDir dir;
    WindowState fallback;
    fallback.width = 800;
    fallback.height = 600;
    EXPECT_EQ(WindowState::load(dir.path(), fallback).width, 800);  // no file yet
    WindowState saved;
    saved.width = 1024;
    saved.height = 700;
    saved.fullscreen = true;
    ASSERT_TRUE(saved.save(dir.path()));
    WindowState read = WindowState::load(dir.path(), fallback);
    EXPECT_EQ(read.width, 1024);
    EXPECT_EQ(read.height, 700);
    EXPECT_TRUE(read.fullscreen);
    // The temporary file must not be left beside the saved one after a successful save.
    EXPECT_FALSE(std::filesystem::exists(dir.file("window.json.tmp")));
    // One case for each kind of damage: an empty file, cut-off JSON, a zero width, a height given
    // as text and a missing field. The last two hold a good width of 1024, yet 800 is expected,
    // because one bad field discards the whole file.
    for (const char* damaged : {"", "{", R"({"width":0,"height":700,"fullscreen":false})",
                                R"({"width":1024,"height":"700","fullscreen":false})", R"({"width":1024,"height":700})"}) {
        writeFile(dir.file(WindowState::kFileName), damaged);
        read = WindowState::load(dir.path(), fallback);
        EXPECT_EQ(read.width, 800) << damaged;
        EXPECT_FALSE(read.fullscreen) << damaged;
    }
}

// The installed layout first, then a build tree's assets beside or above the program.
TEST(AssetLocator, FindsTheInstalledLayoutThenTheBuildTree) {
    TempDir dir;
    namespace fs = std::filesystem;
    fs::create_directories(dir.file("usr/games"));
    // The folder exists but has no assets near it, and that is reported as an empty string.
    EXPECT_EQ(AssetLocator::find(dir.file("usr/games")), "");
    fs::create_directories(dir.file("usr/assets/published"));  // a build tree's link, one folder up
    EXPECT_EQ(AssetLocator::find(dir.file("usr/games")), dir.file("usr/assets"));
    // The joined path is normalised because the results are compared as text, where a leftover
    // ".." would not match. The build tree's folder is still in place at this point, so the next
    // check proves that the installed one wins.
    const fs::path installed = (fs::path(dir.file("usr/games")) / AssetLocator::dataFromProgramDir()).lexically_normal();
    fs::create_directories(installed / "published");
    EXPECT_EQ(AssetLocator::find(dir.file("usr/games")), installed.string());
    EXPECT_EQ(AssetLocator::find(""), "");
    // This test program itself sits in the build tree.
    EXPECT_FALSE(AssetLocator::find().empty());
}
