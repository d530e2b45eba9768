// The player's progress when storage goes wrong: a full disk while the settings
// or the database are written, a database that is damaged or held locked by
// another program. Each fault ends in a log line, the game carries on, and what
// was stored before stays readable.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "progress/Achievement.h"
#include "DBTest.h"
#include "progress/DBUtil.h"
#include "FileSizeLimit.h"
#include "progress/Record.h"
#include "RunCommand.h"
#include "TempDir.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"

namespace {

namespace fs = std::filesystem;
using engine::SettingsStore;

// Makes the disk full for a flush of `path`; undone when the returned guard goes.
struct FullDisk {
    const char* name;
    bool needsDevFull;
    std::function<std::shared_ptr<void>(const std::string& path)> fill;
};

const FullDisk kFullDisks[] = {
    {"file size limit", false,
     [](const std::string&) { return std::make_shared<FileSizeLimit>(16); }},
};

std::vector<std::string> filesStartingWith(const std::string& dir, const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with(prefix)) names.push_back(entry.path().string());
    return names;
}

} // namespace

namespace {
void PrintTo(const FullDisk& f, std::ostream* out) { *out << f.name; }
} // namespace

class SettingsFullDiskTest : public EngineTest, public ::testing::WithParamInterface<FullDisk> {};

TEST_P(SettingsFullDiskTest, AFailedFlushKeepsTheLastFileAndTheNewValues) {
    if (GetParam().needsDevFull && !fs::exists("/dev/full")) GTEST_SKIP() << "this system has no /dev/full";
    const std::string path = dataDir.file("progress.json");
    SettingsStore store;
    store.open(path);
    store.setIntegerForKey("coins", 1200);
    store.setBoolForKey("truck2_unlocked", true);
    ASSERT_TRUE(store.flushAndWait());

    store.setIntegerForKey("coins", 1500);
    {
        auto full = GetParam().fill(path);
        engine::LogCapture log;
        EXPECT_FALSE(store.flushAndWait());
        EXPECT_TRUE(log.contains("flush of " + path + " failed")) << GetParam().name;
        EXPECT_TRUE(log.contains("the previous file is kept"));
    }
    EXPECT_EQ(filesStartingWith(dataDir.path(), "progress.json."), std::vector<std::string>{})
        << "the temporary file is left behind";
    EXPECT_EQ(store.getIntegerForKey("coins", 0), 1500) << "the game goes on with what the player earned";
    {
        SettingsStore onDisk;
        ASSERT_TRUE(onDisk.open(path)) << "the failed flush tore the file";
        EXPECT_EQ(onDisk.getIntegerForKey("coins", 0), 1200);
        EXPECT_TRUE(onDisk.getBoolForKey("truck2_unlocked", false));
    }
    // With room again the next flush writes everything.
    ASSERT_TRUE(store.flushAndWait());
    SettingsStore reopened;
    ASSERT_TRUE(reopened.open(path));
    EXPECT_EQ(reopened.getIntegerForKey("coins", 0), 1500);
}

INSTANTIATE_TEST_SUITE_P(Faults, SettingsFullDiskTest, ::testing::ValuesIn(kFullDisks),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

// The real program killed at moments spread over a run of truck 1, while the run
// writes the truck's health at every hard landing and checkpoint: each time the
// settings file is whole and holds one state the game wrote (the latest or an
// earlier one), and what the player had is there.
TEST(SettingsKilledDuringARun, LeavesAWholeFileHoldingAStateTheGameWrote) {
    int roundsWithRunWrites = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir dir;
        const std::string data = dir.file("data");
        fs::create_directories(data);
        std::string earned = "{\"defaultsVersion\": 1, \"coins\": 4321, \"dollars\": 17, \"xp\": 900, \"xplevel\": 4";
        // A bigger file keeps each write open longer, so kills land inside writes too.
        for (int i = 0; i < 300; ++i) earned += ", \"filler" + std::to_string(i) + "\": \"" + std::string(200, 'x') + "\"";
        writeFile(data + "/settings.json", earned + "}");

        // Everything the child needs is made before the fork: it only execs.
        std::string program = RIDGEHAUL_BINARY;
        std::vector<std::string> args = {program, "--headless", "--run", "1:1", "--frames", "5700", "--data-dir", data};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int devNull = ::open("/dev/null", O_WRONLY);
            dup2(devNull, 1);
            dup2(devNull, 2);
            execv(argv[0], argv.data());
            _exit(127);
        }
        // Once the run has written its first hard landing, a little later each round.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            std::optional<std::string> text = engine::FileUtils::readFile(data + "/settings.json");
            if (text && text->find("\"health\"") != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(9 * round));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);

        engine::SettingsStore after;
        ASSERT_TRUE(after.open(data + "/settings.json")) << "the kill tore the settings file";
        EXPECT_TRUE(filesStartingWith(data, "settings.json.corrupt").empty());
        EXPECT_EQ(after.getIntegerForKey("defaultsVersion", 0), 1);
        EXPECT_GE(after.getIntegerForKey("coins", 0), 4321);
        EXPECT_EQ(after.getIntegerForKey("dollars", 0), 17);
        EXPECT_EQ(after.getIntegerForKey("xp", 0), 900);
        EXPECT_EQ(after.getStringForKey("filler299", ""), std::string(200, 'x'));
        const float health = after.getFloatForKey("health", 100.0f);
        EXPECT_GE(health, 0.0f);
        EXPECT_LE(health, 100.0f);
        if (health < 100.0f) ++roundsWithRunWrites;
    }
    EXPECT_EQ(roundsWithRunWrites, 8) << "a kill came before the run had written anything";
}

// ---------------------------------------------------------------------------
// The progress database

class DatabaseFaultsTest : public DBTest {
protected:
    void TearDown() override {
        DBUtil::setBusyTimeLimit(busyTimeLimit_);
        DBTest::TearDown();
    }
    // A first start, then a record the player set.
    DBUtil* startWithRecord() {
        DBUtil* db = DBUtil::sharedInstance();
        EXPECT_NE(db, nullptr);
        if (db) {
            EXPECT_TRUE(db->updateRecord(2, 3, 95.5f, 4.25f));
        }
        return db;
    }
    void expectRecord(DBUtil* db, float time, float distance) {
        Record* record = db->getRecord(2, 3);
        ASSERT_NE(record, nullptr) << "the record the player set is gone";
        EXPECT_FLOAT_EQ(record->time, time);
        EXPECT_FLOAT_EQ(record->distance, distance);
        delete record;
    }
    // A new process start on the same writable directory.
    DBUtil* restart() {
        DBUtil::purge();
        return DBUtil::sharedInstance();
    }

private:
    const std::chrono::milliseconds busyTimeLimit_ = DBUtil::busyTimeLimit();
};

TEST_F(DatabaseFaultsTest, AFullDiskOnWriteFailsTheWriteAndKeepsTheRecord) {
    DBUtil* db = startWithRecord();
    ASSERT_NE(db, nullptr);
    const auto sizeBefore = fs::file_size(workingDbPath());
    {
        FileSizeLimit full(1024);
        ASSERT_TRUE(full.active());
        engine::LogCapture log;
        EXPECT_FALSE(db->updateRecord(2, 3, 80.0f, 6.5f));
        EXPECT_TRUE(log.contains("could not insert record either")) << "no clear line for the failed write";
    }
    EXPECT_EQ(fs::file_size(workingDbPath()), sizeBefore);
    db = restart();
    ASSERT_NE(db, nullptr);
    expectRecord(db, 95.5f, 4.25f);
    RawDb raw(workingDbPath());
    EXPECT_EQ(raw.text("PRAGMA integrity_check"), "ok");
    // With room again the better run is kept.
    EXPECT_TRUE(db->updateRecord(2, 3, 80.0f, 6.5f));
    expectRecord(db, 80.0f, 6.5f);
}

TEST_F(DatabaseFaultsTest, AFullDiskOnTheFirstStartLeavesNoHalfDatabase) {
    {
        FileSizeLimit full(1000);
        ASSERT_TRUE(full.active());
        engine::LogCapture log;
        EXPECT_EQ(DBUtil::sharedInstance(), nullptr);
        EXPECT_TRUE(log.contains("could not write db file"));
    }
    EXPECT_FALSE(fs::exists(workingDbPath()));
    EXPECT_TRUE(filesStartingWith(dataDir.path(), "ridgehaul.db").empty());
    DBUtil* db = restart();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->getVersion(), 2);
    EXPECT_GT(db->getNumTotalAchievements(1), 0);
}

// Another program (a second copy of the game, a backup tool) holds the database
// and never lets go: statements give up with a line instead of freezing the game.
TEST_F(DatabaseFaultsTest, ALockThatIsNeverReleasedFailsStatementsWithALine) {
    DBUtil* db = startWithRecord();
    ASSERT_NE(db, nullptr);
    DBUtil::setBusyTimeLimit(std::chrono::milliseconds(100));
    RawDb other(workingDbPath());
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE;"));
    {
        engine::LogCapture log;
        EXPECT_EQ(db->getRecord(2, 3), nullptr);
        EXPECT_FALSE(db->updateRecord(2, 3, 80.0f, 6.5f));
        EXPECT_TRUE(db->getActiveAchievements(1).empty());
        EXPECT_TRUE(log.contains("stayed locked for")) << "no line names the lock";
        EXPECT_TRUE(log.contains("another program holds it"));
    }
    ASSERT_TRUE(other.exec("ROLLBACK;"));
    expectRecord(db, 95.5f, 4.25f);
    EXPECT_TRUE(db->updateRecord(2, 3, 80.0f, 6.5f));
    expectRecord(db, 80.0f, 6.5f);
}

// A lock another program lets go of within the limit is waited for by the
// connection itself (SQLite's busy handler), so every statement on it waits,
// not only those this layer runs: a statement on the raw handle goes through too.
TEST_F(DatabaseFaultsTest, ALockLetGoWithinTheLimitIsWaitedForByTheConnection) {
    DBUtil* db = startWithRecord();
    ASSERT_NE(db, nullptr);
    RawDb other(workingDbPath());
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE;"));
    std::thread release([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.exec("ROLLBACK;");
    });
    engine::LogCapture log;
    ASSERT_TRUE(db->open());
    char* error = nullptr;
    const int rc = sqlite3_exec(db->sqliteHandle(), "update records set time=70 where location=2 and truck=3",
                                nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    db->close();
    release.join();
    EXPECT_FALSE(log.contains("stayed locked"));
    expectRecord(db, 70.0f, 4.25f);
}

// A start while another program holds the database is not taken for damage.
TEST_F(DatabaseFaultsTest, ALockedDatabaseAtStartIsNotSetAside) {
    ASSERT_NE(startWithRecord(), nullptr);
    DBUtil::setBusyTimeLimit(std::chrono::milliseconds(50));
    {
        RawDb other(workingDbPath());
        ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE;"));
        engine::LogCapture log;
        restart();
        EXPECT_FALSE(log.contains("damaged"));
        other.exec("ROLLBACK;");
    }
    EXPECT_TRUE(filesStartingWith(dataDir.path(), "ridgehaul.db.damaged").empty());
    DBUtil* db = restart();
    ASSERT_NE(db, nullptr);
    expectRecord(db, 95.5f, 4.25f);
}

namespace {
struct Damage {
    const char* name;
    std::function<std::string(const std::string& sound)> damage;  // the damaged bytes
};

const Damage kDamages[] = {
    {"not_a_database", [](const std::string&) { return std::string(8192, '\x5a'); }},
    {"empty_file", [](const std::string&) { return std::string(); }},
    {"cut_to_its_first_page", [](const std::string& sound) { return sound.substr(0, 4096); }},
    {"pages_overwritten",
     [](const std::string& sound) {
         std::string bytes = sound;
         for (std::size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = '\xff';
         return bytes;
     }},
};
} // namespace

namespace {
void PrintTo(const Damage& d, std::ostream* out) { *out << d.name; }
} // namespace

class DamagedDatabaseTest : public DatabaseFaultsTest, public ::testing::WithParamInterface<Damage> {};

// The damaged file is kept for whoever can rescue it; the game starts again from
// the shipped database, so missions and new records work at once.
TEST_P(DamagedDatabaseTest, IsKeptAsideAndReplacedByTheShippedOne) {
    ASSERT_NE(startWithRecord(), nullptr);
    DBUtil::purge();
    const std::string damaged = GetParam().damage(readFile(workingDbPath()));
    writeFile(workingDbPath(), damaged);

    engine::LogCapture log;
    DBUtil* db = DBUtil::sharedInstance();
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(log.contains("the progress database " + workingDbPath() + " is damaged")) << GetParam().name;
    EXPECT_TRUE(log.contains("starting again from the shipped database")) << ::testing::PrintToString(log.lines());
    const auto aside = filesStartingWith(dataDir.path(), "ridgehaul.db.damaged-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(aside.front()), damaged);

    EXPECT_EQ(db->getVersion(), 2);
    EXPECT_GT(db->getNumTotalAchievements(1), 0);
    std::vector<Achievement*> missions = db->getNewAchievements(1);
    EXPECT_EQ(missions.size(), 3u) << "a fresh start offers three missions";
    for (Achievement* mission : missions) delete mission;
    EXPECT_TRUE(db->updateRecord(2, 3, 70.0f, 3.0f));
    expectRecord(db, 70.0f, 3.0f);
    // The next start finds a sound file and sets nothing more aside.
    log.clear();
    ASSERT_NE(restart(), nullptr);
    EXPECT_FALSE(log.contains("damaged"));
}

INSTANTIATE_TEST_SUITE_P(Faults, DamagedDatabaseTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The same faults under the real program, from its first screen on.

namespace {
const char* const kEarnedSettings = "{\"coins\": 4321, \"defaultsVersion\": 1, \"xplevel\": 4}";

std::string startedDataDir(const TempDir& dir) {
    fs::create_directories(dir.file("data"));
    writeFile(dir.file("data/settings.json"), kEarnedSettings);
    runRidgehaul({"--headless", "--frames", "5", "--data-dir", dir.file("data")}, dir.path());
    EXPECT_TRUE(RawDb(dir.file("data/ridgehaul.db"))
                    .exec("insert into records(location,truck,time,distance) values(2,3,95.5,4.25)"));
    return dir.file("data");
}

void expectProgressKept(const std::string& data, bool record) {
    SettingsStore settings;
    ASSERT_TRUE(settings.open(data + "/settings.json"));
    EXPECT_EQ(settings.getIntegerForKey("coins", 0), 4321);
    EXPECT_EQ(settings.getIntegerForKey("xplevel", 0), 4);
    RawDb db(data + "/ridgehaul.db");
    EXPECT_EQ(db.integer("select version from version"), 2);
    if (record) {
        EXPECT_EQ(db.text("select time || ' ' || distance from records where location=2 and truck=3"), "95.5 4.25");
    }
}
} // namespace

TEST(HostDatabaseFault, ALockedDatabaseAtStartLeavesALineAndTheGameRuns) {
    TempDir dir;
    const std::string data = startedDataDir(dir);
    {
        RawDb other(data + "/ridgehaul.db");
        ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE;"));
        CommandResult r = runRidgehaul({"--headless", "--frames", "60", "--stats", "--data-dir", data}, dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("stayed locked for"), std::string::npos) << r.err;
        EXPECT_NE(r.out.find("{\"frames\":60,"), std::string::npos) << r.out;
        ASSERT_TRUE(other.exec("ROLLBACK;"));
    }
    EXPECT_TRUE(filesStartingWith(data, "ridgehaul.db.damaged").empty());
    expectProgressKept(data, true);
}

TEST(HostDatabaseFault, ADamagedDatabaseAtStartIsKeptAsideAndTheGameRuns) {
    TempDir dir;
    const std::string data = startedDataDir(dir);
    const std::string garbage(6000, '\x5a');
    writeFile(data + "/ridgehaul.db", garbage);
    CommandResult r = runRidgehaul({"--headless", "--frames", "60", "--stats", "--data-dir", data}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("ridgehaul.db is damaged"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("{\"frames\":60,"), std::string::npos) << r.out;
    const auto aside = filesStartingWith(data, "ridgehaul.db.damaged-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(fs::file_size(aside.front()), garbage.size());
    expectProgressKept(data, false);
}

