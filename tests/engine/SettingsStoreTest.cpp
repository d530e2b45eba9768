#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <csignal>
#include <filesystem>
#include <future>
#include <thread>
#include <limits>
#include <map>

#include "TempDir.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/io/WholeFile.h"

using engine::SettingsStore;

TEST(SettingsStore, MissingKeysGiveTheCallersFallback) {
    TempDir dir;
    SettingsStore store;
    store.open(dir.file("s.json"));
    EXPECT_EQ(store.getIntegerForKey("coins", 7), 7);
    EXPECT_TRUE(store.getBoolForKey("ghostTruck", true));
    EXPECT_FLOAT_EQ(store.getFloatForKey("health", 100.0f), 100.0f);
    EXPECT_EQ(store.getStringForKey("scoreoid_id", "x"), "x");
}

TEST(SettingsStore, ValuesOfEveryTypeSurviveAFlushAndReopen) {
    TempDir dir;
    {
        SettingsStore store;
        store.open(dir.file("s.json"));
        store.setIntegerForKey("coins", 1234);
        store.setBoolForKey("ghostTruck", false);
        store.setFloatForKey("health", 37.5f);
        store.setFloatForKey("round", 100.0f);
        store.setStringForKey("name", "O'Hara \"quoted\" %s\n");
        ASSERT_TRUE(store.flush());
    }
    SettingsStore store;
    store.open(dir.file("s.json"));
    EXPECT_EQ(store.getIntegerForKey("coins", 0), 1234);
    EXPECT_FALSE(store.getBoolForKey("ghostTruck", true));
    EXPECT_FLOAT_EQ(store.getFloatForKey("health", 0), 37.5f);
    EXPECT_FLOAT_EQ(store.getFloatForKey("round", 0), 100.0f);
    EXPECT_EQ(store.getStringForKey("name", ""), "O'Hara \"quoted\" %s\n");
}

TEST(SettingsStore, EachKeyKeepsItsFirstType) {
    TempDir dir;
    SettingsStore store;
    store.open(dir.file("s.json"));
    engine::LogCapture log;
    store.setIntegerForKey("coins", 5);
    store.setStringForKey("coins", "five");
    EXPECT_EQ(store.getIntegerForKey("coins", 0), 5);
    EXPECT_EQ(store.getStringForKey("coins", "fallback"), "fallback");
    EXPECT_TRUE(log.contains("coins"));
}

// A number is a number: a whole float reads as the integer it holds, an integer
// reads as a float, and a write of the other numeric type replaces the value.
TEST(SettingsStore, NumbersReadAsTheNumberTheyHoldWhicheverNumericTypeTheFileGave) {
    constexpr int kMost = std::numeric_limits<int>::max();
    const struct {
        const char* json;
        int asInteger;  // -1: the fallback
        float asFloat;
    } cases[] = {
        {"1.0", 1, 1.0f},       {"500", 500, 500.0f},     {"-3.0", -3, -3.0f},   {"2.5", -1, 2.5f},
        {"1e10", kMost, 1e10f}, {"0.0", 0, 0.0f},         {"1e-3", -1, 1e-3f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        std::map<std::string, SettingsStore::Value> values;
        ASSERT_TRUE(SettingsStore::parse(std::string("{\"n\": ") + c.json + "}", values));
        TempDir dir;
        const std::string path = dir.file("s.json");
        std::FILE* f = std::fopen(path.c_str(), "w");
        std::fputs(SettingsStore::serialize(values).c_str(), f);
        std::fclose(f);
        SettingsStore store;
        ASSERT_TRUE(store.open(path));
        EXPECT_EQ(store.getIntegerForKey("n", -1), c.asInteger);
        EXPECT_FLOAT_EQ(store.getFloatForKey("n", -1), c.asFloat);
    }
    TempDir dir;
    SettingsStore store;
    store.open(dir.file("s.json"));
    store.setFloatForKey("coins", 12.0f);
    store.setIntegerForKey("coins", 40);
    EXPECT_EQ(store.getIntegerForKey("coins", 0), 40);
    store.setFloatForKey("coins", 2.5f);
    EXPECT_FLOAT_EQ(store.getFloatForKey("coins", 0), 2.5f);
    // Not a number: still refused.
    engine::LogCapture log;
    store.setBoolForKey("coins", true);
    EXPECT_FLOAT_EQ(store.getFloatForKey("coins", 0), 2.5f);
    EXPECT_TRUE(log.contains("refusing a boolean"));
}

// A number past its type's range (only a hand-edited or damaged file holds one)
// keeps the nearest value of the type instead of throwing the whole file away,
// and comes back unchanged through a flush.
TEST(SettingsStore, NumbersBeyondTheirTypeKeepTheNearestValue) {
    constexpr float kLargest = std::numeric_limits<float>::max();
    constexpr int kMost = std::numeric_limits<int>::max();
    constexpr int kLeast = std::numeric_limits<int>::min();
    struct Case {
        const char* number;
        SettingsStore::Value expected;
    };
    const Case cases[] = {
        {"1e39", kLargest},           {"-1.5e300", -kLargest},  {"3000000000", kMost},
        {"-3000000000", kLeast},      {"18446744073709551615", kMost},
        {"2147483647", kMost},        {"3.4e38", 3.4e38f},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        std::map<std::string, SettingsStore::Value> values;
        ASSERT_TRUE(SettingsStore::parse(std::string("{\"coins\": 1250, \"odd\": ") + c.number + "}", values))
            << c.number;
        EXPECT_EQ(values.at("coins"), SettingsStore::Value(1250));
        EXPECT_EQ(values.at("odd"), c.expected) << c.number;
        std::map<std::string, SettingsStore::Value> again;
        ASSERT_TRUE(SettingsStore::parse(SettingsStore::serialize(values), again));
        EXPECT_EQ(again, values) << c.number;
    }
    engine::LogCapture log;
    std::map<std::string, SettingsStore::Value> values;
    ASSERT_TRUE(SettingsStore::parse("{\"odd\": 1e39}", values));
    EXPECT_TRUE(log.contains("key odd holds 1e+39, beyond a float"));
}

// A settings file that is there but cannot be read (here a folder in its place,
// which even root cannot read as a file) is not a first start: the store stays
// closed, so no flush writes the defaults over the player's balances.
TEST(SettingsStore, AFileThatCannotBeReadIsLeftAsItIsAndNothingIsWrittenOverIt) {
    TempDir dir;
    const std::string path = dir.file("s.json");
    std::filesystem::create_directory(path);
    engine::LogCapture log;
    SettingsStore store;
    EXPECT_FALSE(store.open(path));
    EXPECT_FALSE(store.isOpen());
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "cannot read the settings " + path));
    store.setIntegerForKey("coins", 0);
    EXPECT_FALSE(store.flushAndWait());
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST(SettingsStore, CorruptFileIsKeptAsideAndLogged) {
    TempDir dir;
    std::string path = dir.file("s.json");
    {
        std::FILE* f = std::fopen(path.c_str(), "w");
        std::fputs("{\"coins\": 12, \"dollars\": ", f);
        std::fclose(f);
    }
    engine::LogCapture log;
    SettingsStore store;
    EXPECT_FALSE(store.open(path));
    EXPECT_TRUE(log.contains("corrupt"));
    EXPECT_EQ(store.getIntegerForKey("coins", 0), 0);
    int asideFiles = 0;
    for (auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().filename().string().starts_with("s.json.corrupt-")) {
            ++asideFiles;
            EXPECT_EQ(*engine::FileUtils::readFile(entry.path()), "{\"coins\": 12, \"dollars\": ");
        }
    EXPECT_EQ(asideFiles, 1);
    // Writing afterwards makes a fresh file without touching the kept copy.
    store.setIntegerForKey("coins", 3);
    EXPECT_TRUE(store.flush());
}

// A second damaged file found at a later start never writes over the first one kept.
TEST(SettingsStore, TwoDamagedFilesSetAsideOneAfterTheOtherAreBothKept) {
    TempDir dir;
    const std::string path = dir.file("s.json");
    const std::string damage[] = {"{\"coins\": 12, \"dollars\": ", "{\"coins\": 900"};
    for (const std::string& bytes : damage) {
        std::FILE* f = std::fopen(path.c_str(), "w");
        std::fputs(bytes.c_str(), f);
        std::fclose(f);
        SettingsStore store;
        EXPECT_FALSE(store.open(path));
        store.setIntegerForKey("coins", 3);
        EXPECT_TRUE(store.flush());
    }
    std::vector<std::string> kept;
    for (auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().filename().string().starts_with("s.json.corrupt-"))
            kept.push_back(*engine::FileUtils::readFile(entry.path()));
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{damage[0], damage[1]}));
}

TEST(SettingsStore, FlushIntoAMissingDirectoryFailsAndKeepsTheValues) {
    TempDir dir;
    SettingsStore store;
    store.open(dir.file("no/such/dir/s.json"));
    store.setIntegerForKey("coins", 9);
    engine::LogCapture log;
    // The writer thread finds out; the caller who waits hears of it.
    EXPECT_FALSE(store.flushAndWait());
    EXPECT_TRUE(log.contains("flush"));
    EXPECT_EQ(store.getIntegerForKey("coins", 0), 9);
}

// A process killed in the middle of flushing leaves a whole file behind: either
// the one before or the one being written.
TEST(SettingsStore, KillDuringFlushLeavesAWholeFile) {
    TempDir dir;
    std::string path = dir.file("s.json");
    {
        SettingsStore store;
        store.open(path);
        store.setIntegerForKey("generation", 0);
        ASSERT_TRUE(store.flush());
    }
    for (int round = 0; round < 5; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SettingsStore store;
            store.open(path);
            // Big enough that a write takes a while.
            for (int i = 0; i < 2000; ++i) store.setStringForKey("filler" + std::to_string(i), std::string(64, 'x'));
            for (int g = 1;; ++g) {
                store.setIntegerForKey("generation", g);
                store.flush();
            }
        }
        usleep(20000 + round * 7000);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        SettingsStore reopened;
        ASSERT_TRUE(reopened.open(path)) << "round " << round;
        EXPECT_GE(reopened.getIntegerForKey("generation", -1), 0);
    }
}

namespace {
// A disk that holds every write of this process until it is let go: the writer
// thread stops in the middle of a real write, after its bytes and before its sync.
class HungDisk {
public:
    HungDisk() {
        engine::WholeFile::setBeforeSyncHook([this](const std::string&) {
            std::unique_lock<std::mutex> lock(mutex_);
            ++held_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
        });
    }
    ~HungDisk() {
        release();
        engine::WholeFile::setBeforeSyncHook(nullptr);
    }
    void release() {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    bool waitUntilHolding() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [this] { return held_ > 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int held_ = 0;
    bool released_ = false;
};
} // namespace

// The game hands its writes over and goes on: a disk that does not answer
// stalls only the writer thread.
TEST(SettingsStore, AFlushNeverWaitsForTheDisk) {
    TempDir dir;
    const std::string path = dir.file("s.json");
    SettingsStore store;
    store.open(path);
    store.setIntegerForKey("coins", 1);
    ASSERT_TRUE(store.flushAndWait());
    HungDisk disk;

    store.setIntegerForKey("coins", 2);
    auto flushing = std::async(std::launch::async, [&store] { return store.flush(); });
    const bool returned = flushing.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
    EXPECT_TRUE(returned) << "flush() waited for the disk";
    ASSERT_TRUE(disk.waitUntilHolding());
    store.setIntegerForKey("coins", 3);
    EXPECT_EQ(store.getIntegerForKey("coins", 0), 3);
    store.flush();

    disk.release();
    flushing.get();
    ASSERT_TRUE(store.flushAndWait());
    SettingsStore reopened;
    ASSERT_TRUE(reopened.open(path));
    EXPECT_EQ(reopened.getIntegerForKey("coins", 0), 3);
}

// Waiting for the disk has a limit: a hung disk (a network home folder gone
// away) lets the game go on after a few seconds, with a line in the log, and
// the write still lands once the disk takes it.
TEST(SettingsStore, AWaitForAHungDiskGivesUpAndTheWriteStillLands) {
    TempDir dir;
    const std::string path = dir.file("s.json");
    SettingsStore store;
    store.open(path);
    HungDisk disk;
    engine::LogCapture log;
    store.setIntegerForKey("coins", 4321);
    auto waiting = std::async(std::launch::async, [&store] { return store.flushAndWait(); });
    const bool gaveUp = waiting.wait_for(SettingsStore::kWaitLimit + std::chrono::seconds(20)) ==
                        std::future_status::ready;
    EXPECT_TRUE(gaveUp) << "flushAndWait() waited for a hung disk without end";
    if (gaveUp) {
        EXPECT_FALSE(waiting.get());
        EXPECT_TRUE(log.contains("is still not on disk after"));
    }
    disk.release();
    if (!gaveUp) waiting.get();
    SettingsStore reopened;  // waits for this process's writes to the file
    ASSERT_TRUE(reopened.open(path));
    EXPECT_EQ(reopened.getIntegerForKey("coins", 0), 4321);
}

// A launch that only looks at the menus changes nothing, and its quit should not
// rewrite and sync the file; any real change, or a write that failed, is written.
TEST(SettingsStore, AFlushWritesOnlyWhatTheFileDoesNotHoldYet) {
    TempDir dir;
    const std::string folder = dir.file("saves");
    std::filesystem::create_directory(folder);
    const std::string path = folder + "/s.json";
    {
        SettingsStore first;
        first.open(path);
        first.setIntegerForKey("coins", 5);
        ASSERT_TRUE(first.flushAndWait());
    }
    auto inode = [&] {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    const auto original = inode();
    ASSERT_NE(original, 0u);

    SettingsStore store;
    store.open(path);
    store.setIntegerForKey("coins", 5);  // the value it already holds
    ASSERT_TRUE(store.flushAndWait());
    EXPECT_EQ(inode(), original) << "an unchanged store was written again";

    // A write that fails (its folder is, for a moment, not a folder: even root
    // cannot make a file in it) is tried again.
    std::filesystem::rename(folder, folder + ".away");
    std::ofstream(folder) << "not a folder";
    store.setIntegerForKey("coins", 6);
    EXPECT_FALSE(store.flushAndWait());
    std::filesystem::remove(folder);
    std::filesystem::rename(folder + ".away", folder);
    ASSERT_TRUE(store.flushAndWait());
    EXPECT_NE(inode(), original);
    SettingsStore reread;
    reread.open(path);
    EXPECT_EQ(reread.getIntegerForKey("coins", 0), 6);
}
