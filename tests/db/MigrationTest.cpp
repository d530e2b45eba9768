// First start: copying the initial database and filling the missions once.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "DBTest.h"
#include "progress/DBUtil.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

namespace {

// These tests simulate application launches: they prepare an asset folder, call
// DBUtil::sharedInstance() and judge the outcome from captured log lines, from the files on disk
// and from RawDb queries that bypass DBUtil. A successful start leaves a singleton behind, so a
// second launch within one process needs DBUtil::purge() first. The parameterised cases add
// mission lists that can't be used and a child process killed during migration. Expected row
// counts are 13 trucks times the usable missions in the fixture, so missions_three.json gives 39.
class MigrationTest : public DBTest {};

TEST_F(MigrationTest, FirstStartCopiesTheAssetAndMigratesOnce) {
    useMissionList("missions_three.json");
    ASSERT_FALSE(std::filesystem::exists(workingDbPath()));
    engine::LogCapture log;
    DBUtil* db = DBUtil::sharedInstance();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(DBUtil::getDbFilePath(), workingDbPath());
    EXPECT_TRUE(log.contains("creating initial db file from file: " + assetFile("ridgehaul.sqlite")));
    EXPECT_TRUE(log.contains("writing to db file: " + workingDbPath()));
    // One insert is logged per truck and mission, 13 * 3 = 39, so a migration that ran twice would
    // show 78 here.
    EXPECT_EQ(log.count("sql = insert into achievements("), 13u * 3u);
    EXPECT_TRUE(log.contains("sql = insert into achievements(slug,truck,name,progressrequired, priority, "
                             "groupname) values('short-drive',1,'Drive 1 mile',1,1,'miles')"));
    EXPECT_TRUE(log.contains("version is 2"));
    EXPECT_EQ(db->getVersion(), 2);

    RawDb raw(workingDbPath());
    EXPECT_EQ(raw.integer("select count(*) from achievements"), 13 * 3);
    EXPECT_EQ(raw.integer("select count(distinct truck) from achievements"), 13);
    // Thirteen distinct values with a maximum of 13 pin the truck ids to 1 through 13, given that
    // ids start at 1.
    EXPECT_EQ(raw.integer("select max(truck) from achievements"), 13);
    EXPECT_EQ(raw.integer("select count(*) from achievements where progress<>0 or complete<>0 or active<>0"), 0);
    // No temporary copy is left beside the working file.
    EXPECT_FALSE(std::filesystem::exists(workingDbPath() + ".tmp"));

    log.clear();
    // While the singleton lives, a further call hands back the same pointer and runs no start-up
    // work, which is why later tests must purge to get a real second start.
    EXPECT_EQ(DBUtil::sharedInstance(), db);
    EXPECT_FALSE(log.contains("creating initial db file"));
    EXPECT_FALSE(log.contains("sql = "));
    EXPECT_EQ(raw.integer("select count(*) from achievements"), 13 * 3);
}

TEST_F(MigrationTest, ALaterStartNeitherCopiesNorMigrates) {
    useMissionList("missions_three.json");
    ASSERT_NE(DBUtil::sharedInstance(), nullptr);
    { RawDb(workingDbPath()).exec("update achievements set progress=4 where slug='short-drive'"); }
    // Without the purge the next sharedInstance() would return the existing object and the test
    // would prove nothing about a later start.
    DBUtil::purge();

    engine::LogCapture log;
    DBUtil* db = DBUtil::sharedInstance();
    ASSERT_NE(db, nullptr);
    EXPECT_FALSE(log.contains("creating initial db file"));
    EXPECT_FALSE(log.contains("sql = "));
    EXPECT_TRUE(log.contains("version is 2"));
    RawDb raw(workingDbPath());
    EXPECT_EQ(raw.integer("select count(*) from achievements"), 13 * 3);
    // The update by slug touched one row per truck, hence 13. A fresh copy followed by a migration
    // would have put progress back to 0.
    EXPECT_EQ(raw.integer("select count(*) from achievements where progress=4"), 13);
}

TEST_F(MigrationTest, TrailingBytesAfterTheListAreIgnored) {
    useMissionList("missions_trailing.json");
    ASSERT_NE(DBUtil::sharedInstance(), nullptr);
    RawDb raw(workingDbPath());
    EXPECT_EQ(raw.integer("select version from version"), 2);
    EXPECT_EQ(raw.integer("select count(*) from achievements"), 13 * 2);
}

TEST_F(MigrationTest, MissingOrNonNumericTargetIsStoredAsZero) {
    useMissionList("missions_three.json");
    ASSERT_NE(DBUtil::sharedInstance(), nullptr);
    RawDb raw(workingDbPath());
    // Reading the value as text also pins its type: SQLite renders a stored real zero as "0.0",
    // while an integer zero would read "0".
    EXPECT_EQ(raw.text("select progressrequired from achievements where slug='boost' and truck=1"), "0.0");
    EXPECT_EQ(raw.text("select progressrequired from achievements where slug='odd-target' and truck=5"), "0.0");
    EXPECT_EQ(raw.text("select progressrequired from achievements where slug='short-drive' and truck=13"), "1.0");
    EXPECT_EQ(raw.integer("select priority from achievements where slug='odd-target' and truck=2"), 3);
    EXPECT_EQ(raw.text("select groupname from achievements where slug='boost' and truck=2"), "nitrous");
}

TEST_F(MigrationTest, ElementsWithoutRequiredFieldsAreSkippedWithALogLine) {
    useMissionList("missions_bad_elements.json");
    engine::LogCapture log;
    ASSERT_NE(DBUtil::sharedInstance(), nullptr);
    // The skip is logged once per element and not once per truck, otherwise the count would be a
    // multiple of 13.
    EXPECT_EQ(log.count("skipping mission"), 3u);
    RawDb raw(workingDbPath());
    // Skipped elements don't hold the version back. At version 2 a later start no longer migrates,
    // so those missions aren't picked up afterwards.
    EXPECT_EQ(raw.integer("select version from version"), 2);
    EXPECT_EQ(raw.integer("select count(*) from achievements"), 13 * 2);
}

struct UnreadableList {
    const char* fixture;  // nullptr: no mission list at all
    const char* logLine;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// UnreadableList. The null check matters because streaming a null const char* is undefined
// behaviour.
void PrintTo(const UnreadableList& l, std::ostream* os) { *os << (l.fixture ? l.fixture : "no list"); }

class UnreadableMissionListTest : public MigrationTest, public ::testing::WithParamInterface<UnreadableList> {};

// Nothing is lost: the version stays 1, so a later start with a sound list migrates.
TEST_P(UnreadableMissionListTest, LeavesVersionOneForALaterStart) {
    useAssetDir();
    writeFile(assetFile("ridgehaul.sqlite"), readFile(publishedAsset("ridgehaul.sqlite")));
    if (GetParam().fixture) writeFile(assetFile("achievements1.json"), readFile(fixturePath(GetParam().fixture)));
    engine::LogCapture log;
    ASSERT_NE(DBUtil::sharedInstance(), nullptr);
    EXPECT_TRUE(log.contains(GetParam().logLine)) << GetParam().logLine;
    EXPECT_TRUE(log.contains("version is 1"));
    {
        RawDb raw(workingDbPath());
        EXPECT_EQ(raw.integer("select count(*) from achievements"), 0);
    }

    // Drops the instance made with the unusable list, so that the next call goes through the start
    // again and finds version 1 still waiting to be migrated.
    DBUtil::purge();
    writeFile(assetFile("achievements1.json"), readFile(fixturePath("missions_three.json")));
    ASSERT_NE(DBUtil::sharedInstance(), nullptr);
    RawDb raw(workingDbPath());
    EXPECT_EQ(raw.integer("select version from version"), 2);
    EXPECT_EQ(raw.integer("select count(*) from achievements"), 13 * 3);
}

// The name generator knows just two cases: index 0 is "missing" and anything else is "broken". A
// third entry needs its own name, since GoogleTest rejects duplicates.
INSTANTIATE_TEST_SUITE_P(Lists, UnreadableMissionListTest,
                         ::testing::Values(UnreadableList{nullptr, "could not read mission list achievements1.json"},
                                           UnreadableList{"missions_broken.json",
                                                          "could not parse mission list achievements1.json"}),
                         [](const auto& info) { return info.index == 0 ? std::string("missing") : std::string("broken"); });

TEST_F(MigrationTest, MissingInitialDatabaseMakesNoWorkingFile) {
    useAssetDir();
    engine::LogCapture log;
    EXPECT_EQ(DBUtil::sharedInstance(), nullptr);
    EXPECT_TRUE(log.contains("could not read initial db file ridgehaul.sqlite; no working db made"));
    EXPECT_FALSE(std::filesystem::exists(workingDbPath()));
    EXPECT_FALSE(std::filesystem::exists(workingDbPath() + ".tmp"));

    // Once the asset is back, the next call prepares the database normally.
    writeFile(assetFile("ridgehaul.sqlite"), readFile(publishedAsset("ridgehaul.sqlite")));
    writeFile(assetFile("achievements1.json"), readFile(fixturePath("missions_three.json")));
    // No purge is needed here: the failed start returned null and left no instance, so this call
    // tries again from the beginning.
    DBUtil* db = DBUtil::sharedInstance();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->getVersion(), 2);
}

TEST_F(MigrationTest, AHalfWrittenCopyFromAnEarlierStartIsNotTakenForTheDatabase) {
    useMissionList("missions_three.json");
    const std::string asset = readFile(assetFile("ridgehaul.sqlite"));
    // Plants the first third of the asset under the temporary name, as a copy cut short would
    // leave it. The start has to get past this leftover and still build a complete working file.
    writeFile(workingDbPath() + ".tmp", asset.substr(0, asset.size() / 3));
    DBUtil* db = DBUtil::sharedInstance();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->getVersion(), 2);
    RawDb raw(workingDbPath());
    EXPECT_EQ(raw.integer("select count(*) from achievements"), 13 * 3);
}

// A working database that is there but cannot be read holds the player's records:
// it is never replaced by the shipped copy (here a folder in its place, which
// even root cannot read as a file).
TEST_F(MigrationTest, AWorkingFileThatCannotBeReadIsNeverReplaced) {
    useMissionList("missions_three.json");
    std::filesystem::create_directory(workingDbPath());
    engine::LogCapture log;
    EXPECT_EQ(DBUtil::sharedInstance(), nullptr);
    EXPECT_TRUE(log.contains("cannot read the progress database " + workingDbPath()));
    EXPECT_TRUE(std::filesystem::is_directory(workingDbPath()));
    std::filesystem::remove(workingDbPath());
}

TEST_F(MigrationTest, OpeningNeverCreatesAMissingWorkingFile) {
    useMissionList("missions_three.json");
    DBUtil* db = DBUtil::sharedInstance();
    ASSERT_NE(db, nullptr);
    std::filesystem::remove(workingDbPath());
    engine::LogCapture log;
    // The instance already exists, so no copying step runs before this open. SQLite's plain open
    // would create an empty database here, which would then pass for the player's file.
    EXPECT_FALSE(db->open(-1));
    EXPECT_TRUE(log.contains("CCDatabase:open: error opening: "));
    EXPECT_FALSE(std::filesystem::exists(workingDbPath()));
    EXPECT_EQ(db->getVersion(), -1);
}

// --- A process killed in the middle of the migration --------------------------

// Kill points, set in the child only: SQLite calls the hook for every row change
// on the connection, so the child dies exactly at the chosen row.
int gKillAtMissionRow = 0;
bool gKillAtVersionChange = false;
// Counts mission inserts within the process. The child starts with its own copy at 0, and the
// count is raised before it is compared, so a kill row of 0 never matches.
int gMissionRowsSeen = 0;

// SIGKILL can't be caught, so no destructor or rollback runs, just as in a sudden process death.
// With a kill row of 20, nineteen inserts pass and the twentieth ends the child. The version case
// relies on the migration using an UPDATE on that table; another kind of statement would not
// trigger it.
void killAtChosenRow(void*, int op, const char*, const char* table, sqlite3_int64) {
    const std::string name = table;
    if (name == "achievements" && op == SQLITE_INSERT && ++gMissionRowsSeen == gKillAtMissionRow) raise(SIGKILL);
    if (name == "version" && op == SQLITE_UPDATE && gKillAtVersionChange) raise(SIGKILL);
}

// SQLite runs this for connections opened after its registration, which puts the hook on DBUtil's
// own connection without needing its handle. A result other than SQLITE_OK would make the open
// fail.
int installKillHook(sqlite3* db, char**, const sqlite3_api_routines*) {
    sqlite3_update_hook(db, killAtChosenRow, nullptr);
    return SQLITE_OK;
}

struct KillPoint {
    const char* what;
    int missionRow;  // 0: not at a mission row
    bool atVersionChange;
};

void PrintTo(const KillPoint& p, std::ostream* os) { *os << p.what; }

class KilledMigrationTest : public MigrationTest, public ::testing::WithParamInterface<KillPoint> {};

TEST_P(KilledMigrationTest, LeavesTheOldVersionWithNoMissionsOrTheNewWithAll) {
    useMissionList("missions_three.json");
    const int rows = 13 * 3;
    // The fork comes after the assets are written and before the parent touches DBUtil, so both
    // processes share the files but no SQLite connection crosses the fork. The kill settings and
    // the hook exist only in the child, leaving the parent free to migrate later.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        gKillAtMissionRow = GetParam().missionRow;
        gKillAtVersionChange = GetParam().atVersionChange;
        sqlite3_auto_extension(reinterpret_cast<void (*)(void)>(installKillHook));
        DBUtil::sharedInstance();
        // Reached only if no kill point fired. _exit skips exit handlers and the fixture's
        // teardown in the child, and the normal exit makes the parent's WIFSIGNALED check fail.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << GetParam().what << ": the child was not killed";
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    {
        RawDb raw(workingDbPath());
        ASSERT_TRUE(raw.ok());
        const long long version = raw.integer("select version from version");
        const long long missions = raw.integer("select count(*) from achievements");
        // Any mixture fails, for example version 1 with 19 missions, or version 2 with fewer than
        // 39.
        EXPECT_TRUE((version == 1 && missions == 0) || (version == 2 && missions == rows))
            << GetParam().what << ": version " << version << " with " << missions << " missions";
    }

    // The next start finishes the job, and no mission is there twice.
    DBUtil* db = DBUtil::sharedInstance();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->getVersion(), 2);
    RawDb raw(workingDbPath());
    EXPECT_EQ(raw.integer("select count(*) from achievements"), rows);
    // Together with the total above, 39 distinct slug and truck pairs among 39 rows rule out
    // duplicates.
    EXPECT_EQ(raw.integer("select count(*) from (select distinct slug, truck from achievements)"), rows);
}

// The rows 1, 20 and 39 depend on missions_three.json yielding 39 inserts. If the fixture shrinks,
// row 39 is never reached and the child exits unkilled; if it grows, 39 is no longer the last row.
INSTANTIATE_TEST_SUITE_P(Points, KilledMigrationTest,
                         ::testing::Values(KillPoint{"first mission row", 1, false},
                                           KillPoint{"middle mission row", 20, false},
                                           KillPoint{"last mission row", 39, false},
                                           KillPoint{"version change", 0, true}),
                         [](const auto& info) { return "point" + std::to_string(info.index); });

} // namespace
