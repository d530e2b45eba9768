/*
 * Gives the database tests a clean start and direct access to files and SQLite. SetUp purges the
 * DBUtil singleton and aims the asset search at the published directory; a test may then switch to
 * its own temporary asset tree, which must happen before it first calls sharedInstance. RawDb
 * opens a separate connection, so results are checked without the code under test.
 */
#include "DBTest.h"

#include <sqlite3.h>

#include <fstream>
#include <sstream>

#include "progress/DBUtil.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

void DBTest::SetUp() {
    EngineTest::SetUp();
    // The migration logs one line per row; keep them for the captures only.
    engine::setLogToStderr(false);
    DBUtil::purge();
    // The shared fixture library is built without the asset location; this suite knows it.
    engine::FileUtils::shared().setAssetRoot(RIDGEHAUL_ASSET_DIR);
    engine::FileUtils::shared().setSearchPaths({"published"});
}

// Undoes SetUp in reverse order, so the database is released while the engine is still up.
void DBTest::TearDown() {
    DBUtil::purge();
    engine::setLogToStderr(true);
    EngineTest::TearDown();
}

void DBTest::useAssetDir() {
    auto& files = engine::FileUtils::shared();
    files.setAssetRoot(assets_.path());
    // With no search paths, names resolve directly under the temporary root and the published
    // files are out of reach.
    files.setSearchPaths({});
}

// Pairs the real initial database with a small fixture list, so the expected row counts stay easy
// to work out.
void DBTest::useMissionList(const std::string& fixture) {
    useAssetDir();
    writeFile(assets_.file("ridgehaul.sqlite"), readFile(publishedAsset("ridgehaul.sqlite")));
    writeFile(assets_.file("achievements1.json"), readFile(fixturePath(fixture)));
}

std::string DBTest::fixturePath(const std::string& name) { return std::string(RIDGEHAUL_TEST_FIXTURES) + "/" + name; }

std::string DBTest::publishedAsset(const std::string& name) {
    return std::string(RIDGEHAUL_ASSET_DIR) + "/published/" + name;
}

std::string DBTest::readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // An unreadable file marks the test as failed, but the function still returns an empty string
    // and the test goes on.
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void DBTest::writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

RawDb::RawDb(const std::string& path) {
    // Without the create flag a nonexistent file is an error, so checking a database never makes
    // an empty one.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it has to be closed too.
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

RawDb::~RawDb() { sqlite3_close(db_); }

long long RawDb::integer(const std::string& sql) const {
    sqlite3_stmt* statement = nullptr;
    // -1 also stands for a closed database or SQL that fails. A NULL column reads as 0.
    long long value = -1;
    if (db_ && sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

std::string RawDb::text(const std::string& sql) const {
    sqlite3_stmt* statement = nullptr;
    std::string value = "<none>";
    if (db_ && sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(statement, 0);
        value = t ? reinterpret_cast<const char*>(t) : "<null>";
    }
    sqlite3_finalize(statement);
    return value;
}

bool RawDb::exec(const std::string& sql) const {
    // Runs several statements separated by semicolons and stops at the first error.
    return db_ && sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}
