/*
 * Keeps the player's progress in an SQLite file in the writable folder, copied there from a
 * shipped database on the first start or when the working file is found damaged. sharedInstance()
 * settles the file before it builds the one DBUtil. After that a caller runs open(), then
 * statements, then close(); queries come back as cursors the caller deletes, updates as true or
 * false. Statements go through prepare() and, where values are given, bind(). cursors_ lists live
 * cursors so close() can finish them, and heldOpen_ lets runInOneTransaction() keep one connection
 * through operations that open and close for themselves.
 */
#include "progress/DBUtil.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sstream>

#include "progress/Achievement.h"
#include "progress/DBResultSet.h"
#include "progress/Record.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/WholeFile.h"

DBUtil* DBUtil::m_spShared = nullptr;
std::string DBUtil::m_sDbFilePath;
bool DBUtil::m_sbIsFilePathInitialized = false;

namespace {

const char* const kInitialDatabase = "ridgehaul.sqlite";
const char* const kWorkingDatabase = DBUtil::kWorkingFileName;
constexpr int kStatementBuffer = 512;
// One limit for the whole process. open() hands it to SQLite for the new connection, so a change
// takes effect at the next real open.
std::chrono::milliseconds g_busyTimeLimit{2000};

// Formats a fixed statement into the 512-byte buffer. A statement that does not
// fit is refused: running the cut-off front of it could do something else entirely.
bool formatStatement(char (&buffer)[kStatementBuffer], const char* format, va_list args) {
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (length < 0) {
        engine::log("could not format statement: %s", format);
        return false;
    }
    // vsnprintf returns the length the full text needs without its terminating zero, so 511
    // characters just fit and 512 are already cut.
    if (length >= kStatementBuffer) {
        engine::log("statement of %d characters does not fit the %d-byte buffer, not run: %.60s...", length,
                    kStatementBuffer, buffer);
        return false;
    }
    return true;
}

// What is wrong with the working file; empty when it is sound or cannot be
// judged now (a file another program has locked is not a damaged one).
std::string damageOf(const std::string& path) {
    sqlite3* db = nullptr;
    // Read-only and without the create flag, so judging the file cannot make one. A missing file
    // gives SQLITE_CANTOPEN, which does not count as damage below.
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::string damage;
    if (rc == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &check, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(check);
            if (rc == SQLITE_ROW) {
                const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
                if (verdict && std::strcmp(verdict, "ok") != 0) {
                    // The first finding is enough for the log line.
                    damage = verdict;
                    // Keeps the first line, at most 160 characters: a newline at position 40
                    // leaves 40, and without a newline find() returns npos, so 160 is the smaller.
                    damage = damage.substr(0, std::min(damage.find('\n'), std::size_t{160}));
                }
                rc = SQLITE_OK;
            } else if (rc == SQLITE_DONE) {
                rc = SQLITE_OK;
            }
        }
        sqlite3_finalize(check);
        if (rc == SQLITE_OK && damage.empty()) {
            // A sound file without the schema (an empty file is one) is no progress database either.
            sqlite3_stmt* version = nullptr;
            // Compiling the query is enough to learn whether the table and column exist, so it is
            // not stepped. A missing one gives SQLITE_ERROR; a locked file gives another code and
            // is not called damaged.
            rc = sqlite3_prepare_v2(db, "select version from version", -1, &version, nullptr);
            if ((rc & 0xff) == SQLITE_ERROR) damage = sqlite3_errmsg(db);
            sqlite3_finalize(version);
        }
    }
    // The low byte is the primary code: the extended SQLITE_CORRUPT_VTAB, 267, becomes 11, which
    // is SQLITE_CORRUPT.
    const int primary = rc & 0xff;
    if (damage.empty() && (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)) damage = sqlite3_errstr(rc);
    sqlite3_close(db);
    return damage;
}

} // namespace

// ---------------------------------------------------------------------------
// The singleton and its file

DBUtil* DBUtil::sharedInstance() {
    initDbFilePath();
    // Only a missing file is a first start: one that is there but cannot be read
    // holds the player's records and is never replaced by the shipped copy.
    std::string error;
    if (engine::FileUtils::canRead(m_sDbFilePath, &error) == engine::FileUtils::Read::Failed) {
        engine::logError("cannot read the progress database %s: %s; it is left as it is", m_sDbFilePath.c_str(),
                         error.c_str());
        return nullptr;
    }
    if (!isDbFileExist() && !createDbFile()) return nullptr;
    // The file checks above run on each call, the damage check only before an instance is built:
    // it may rename the file, which must not happen under an open connection.
    if (m_spShared) return m_spShared;
    if (!replaceDamagedDbFile()) return nullptr;
    m_spShared = new DBUtil();
    engine::log("version is %i", m_spShared->getVersion());
    return m_spShared;
}

// Pointers handed out by sharedInstance() are dead after this. Clearing the path makes the next
// sharedInstance() work it out again from the writable folder set by then.
void DBUtil::purge() {
    delete m_spShared;
    m_spShared = nullptr;
    m_sDbFilePath.clear();
    m_sbIsFilePathInitialized = false;
}

void DBUtil::initDbFilePath() {
    if (m_sbIsFilePathInitialized) return;
    m_sDbFilePath = engine::FileUtils::shared().getWritablePath() + kWorkingDatabase;
    m_sbIsFilePathInitialized = true;
}

std::string DBUtil::getDbFilePath() { return m_sDbFilePath; }

// A file that cannot be opened for whatever reason looks missing here, so sharedInstance() rules
// out an unreadable one first; otherwise createDbFile() would be asked to write over it.
bool DBUtil::isDbFileExist() {
    std::FILE* file = std::fopen(m_sDbFilePath.c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

bool DBUtil::createDbFile() {
    initDbFilePath();
    auto& files = engine::FileUtils::shared();
    const std::string assetPath = files.fullPathForFilename(kInitialDatabase);
    engine::log("creating initial db file from file: %s", assetPath.c_str());
    engine::log("writing to db file: %s", m_sDbFilePath.c_str());

    std::optional<std::string> bytes = files.getFileData(kInitialDatabase);
    if (!bytes || bytes->empty()) {
        // Without the asset there is nothing sound to copy; an empty working file
        // would be taken for a real database by every later start.
        engine::logError("could not read initial db file %s; no working db made", kInitialDatabase);
        return false;
    }

    // Written whole beside the working file and renamed into place, so an
    // interrupted first start leaves no half database.
    std::string error;
    if (!engine::WholeFile::write(m_sDbFilePath, *bytes, &error)) {
        engine::logError("could not write db file %s: %s", m_sDbFilePath.c_str(), error.c_str());
        return false;
    }
    return true;
}

// False only when the fresh copy could not be written. A sound file, or a damaged one that cannot
// be moved aside, gives true and the caller carries on with it.
bool DBUtil::replaceDamagedDbFile() {
    const std::string damage = damageOf(m_sDbFilePath);
    if (damage.empty()) return true;
    std::string error;
    const std::string aside = engine::WholeFile::setAside(m_sDbFilePath, "damaged", &error);
    if (aside.empty()) {
        engine::logWarning("the progress database %s is damaged (%s) and could not be moved aside (%s); using it as it is",
                    m_sDbFilePath.c_str(), damage.c_str(), error.c_str());
        return true;
    }
    // A journal left beside the damaged file belongs to it; replayed into the new
    // copy it would damage that too.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        // The new name keeps the pairing SQLite looks for, database name plus suffix, so the file
        // set aside still has its journal beside it.
        const std::string companion = m_sDbFilePath + suffix;
        if (engine::FileUtils::fileExists(companion)) std::rename(companion.c_str(), (aside + suffix).c_str());
    }
    engine::logWarning("the progress database %s is damaged (%s); kept aside as %s, starting again from the shipped database",
                m_sDbFilePath.c_str(), damage.c_str(), aside.c_str());
    return createDbFile();
}

// m_spShared is assigned only after this constructor returns, so nothing called from here may use
// sharedInstance(): it would start building a second instance.
DBUtil::DBUtil() {
    if (getVersion() == 1) migrateV2();
}

DBUtil::~DBUtil() { close(); }

// ---------------------------------------------------------------------------
// Connection

bool DBUtil::open(int /*flags*/) {
    // An open connection is reused, so an operation that calls open() inside runInOneTransaction()
    // joins the running transaction.
    if (db_) return true;
    // Never create the file here: only createDbFile makes the working copy, so a
    // missing file cannot turn into an empty database that later starts trust.
    const int rc = sqlite3_open_v2(m_sDbFilePath.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        engine::logError("CCDatabase:open: error opening: %d", rc);
        // SQLite usually hands out a handle even when opening fails, and that one has to be closed
        // too. db_ must then be null, because the other methods take a non-null db_ as an open
        // connection.
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    // SQLite's own handler waits for another program's lock, backing off as it goes.
    sqlite3_busy_timeout(db_, static_cast<int>(g_busyTimeLimit.count()));
    return true;
}

bool DBUtil::close() {
    if (!db_) return true;
    // A cursor still alive would keep the connection busy for ever; finish it first.
    while (!cursors_.empty()) {
        engine::log("closing a db cursor that was left open");
        // Closing the cursor has to lead to forgetCursor(), which shortens cursors_; without that
        // this loop would not end. The cursor object itself stays with its owner, who still
        // deletes it.
        cursors_.back()->close();
    }
    if (heldOpen_) return true;  // the transaction around this operation closes it
    const int rc = sqlite3_close(db_);
    if (rc != SQLITE_OK) {
        engine::log("CCDatabase:close: error closing!: %d", rc);
        // Statements made outside this class keep it open: hand the connection to
        // SQLite, which frees it once they are finalized.
        if (rc == SQLITE_BUSY) sqlite3_close_v2(db_);
    }
    db_ = nullptr;
    // An uncommitted transaction ends with its connection, so the flag goes with the handle.
    inTransaction_ = false;
    return true;
}

void DBUtil::reportLocked() const {
    engine::logWarning("the progress database %s stayed locked for %lld ms (another program holds it); "
                "giving up on this statement",
                m_sDbFilePath.c_str(), static_cast<long long>(g_busyTimeLimit.count()));
}

void DBUtil::setBusyTimeLimit(std::chrono::milliseconds limit) { g_busyTimeLimit = limit; }

std::chrono::milliseconds DBUtil::busyTimeLimit() { return g_busyTimeLimit; }

void DBUtil::forgetCursor(DBResultSet* cursor) {
    cursors_.erase(std::remove(cursors_.begin(), cursors_.end(), cursor), cursors_.end());
}

int DBUtil::finalizeStatement(sqlite3_stmt* statement) {
    // Statements have to be finalized while db_ is still set, which is why close() finishes the
    // cursors before it drops the handle.
    if (!db_) return -1;
    return sqlite3_finalize(statement);
}

// Returns a copy, because SQLite may overwrite its own message at the next call. Callers that log
// it do so before close(), after which it is empty.
std::string DBUtil::lastErrorMessage() const { return db_ ? sqlite3_errmsg(db_) : ""; }

int DBUtil::lastErrorCode() const { return db_ ? sqlite3_errcode(db_) : 0; }

bool DBUtil::hadError() const {
    const int code = lastErrorCode();
    // Codes 1 to 99 are failures, such as 5 for SQLITE_BUSY; 100 and 101, SQLITE_ROW and
    // SQLITE_DONE, are normal results of a step.
    return code > 0 && code < 100;
}

// ---------------------------------------------------------------------------
// Statements

sqlite3_stmt* DBUtil::prepare(const char* sql, const char* caller, bool& ok) {
    sqlite3_stmt* statement = nullptr;
    // The tail pointer is not asked for, so only the first statement in `sql` is compiled and
    // anything after it is ignored: one statement per call.
    const int rc = sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK) {
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) reportLocked();
        engine::logWarning("CCDatabase:%s: DB Error: %d \"%s\"", caller, lastErrorCode(), lastErrorMessage().c_str());
        sqlite3_finalize(statement);
        ok = false;
        return nullptr;
    }
    ok = true;
    return statement;  // null for a text without a statement
}

bool DBUtil::bind(sqlite3_stmt* statement, const std::vector<DBParameter>& parameters) {
    const int expected = statement ? sqlite3_bind_parameter_count(statement) : 0;
    // SQLite would treat a placeholder without a value as NULL, so a wrong count is refused before
    // anything runs. A null statement takes zero values.
    if (expected != static_cast<int>(parameters.size())) {
        engine::log("statement takes %d values but %zu were given", expected, parameters.size());
        return false;
    }
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        // SQLite numbers its placeholders from 1, so parameters[0] goes to slot 1.
        const int slot = static_cast<int>(i) + 1;
        int rc = SQLITE_OK;
        if (const auto* integer = std::get_if<int64_t>(&parameters[i]))
            rc = sqlite3_bind_int64(statement, slot, *integer);
        else if (const auto* real = std::get_if<double>(&parameters[i]))
            rc = sqlite3_bind_double(statement, slot, *real);
        else {
            const std::string& text = std::get<std::string>(parameters[i]);
            // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's vector may be gone by
            // the time the cursor is stepped.
            rc = sqlite3_bind_text(statement, slot, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) {
            engine::log("could not bind value %d: %s", slot, lastErrorMessage().c_str());
            return false;
        }
    }
    return true;
}

// The arguments are pasted into the SQL by printf rules. executeQueryWithParameters() binds its
// values instead and is not held to the 512-byte buffer.
DBResultSet* DBUtil::executeQuery(const char* format, ...) {
    char sql[kStatementBuffer];
    va_list args;
    va_start(args, format);
    const bool fits = formatStatement(sql, format, args);
    va_end(args);
    return fits ? _executeQuery(sql) : nullptr;
}

bool DBUtil::executeUpdate(const char* format, ...) {
    char sql[kStatementBuffer];
    va_list args;
    va_start(args, format);
    const bool fits = formatStatement(sql, format, args);
    va_end(args);
    return fits ? _executeUpdate(sql) : false;
}

DBResultSet* DBUtil::_executeQuery(const char* sql) { return runQuery(sql, nullptr); }

bool DBUtil::_executeUpdate(const char* sql) { return runUpdate(sql, nullptr); }

DBResultSet* DBUtil::executeQueryWithParameters(const char* sql, const std::vector<DBParameter>& parameters) {
    return runQuery(sql, &parameters);
}

bool DBUtil::executeUpdateWithParameters(const char* sql, const std::vector<DBParameter>& parameters) {
    return runUpdate(sql, &parameters);
}

DBResultSet* DBUtil::runQuery(const char* sql, const std::vector<DBParameter>* parameters) {
    if (!db_) {
        engine::log("could not open db to get version");
        return nullptr;
    }
    bool ok = false;
    sqlite3_stmt* statement = prepare(sql, "_executeQuery", ok);
    if (!ok) return nullptr;
    if (parameters && !bind(statement, *parameters)) {
        // No cursor owns the statement yet, so it has to be finalized here.
        sqlite3_finalize(statement);
        return nullptr;
    }
    DBResultSet* cursor = DBResultSet::create(this, statement);
    // Nothing has been stepped so far: the first next() runs the query and meets its errors. A
    // cursor without a statement has nothing to finalize, so close() need not know of it.
    if (statement) cursors_.push_back(cursor);
    return cursor;
}

bool DBUtil::runUpdate(const char* sql, const std::vector<DBParameter>* parameters) {
    // An update started while another is running is refused. Each way out below has to clear
    // inUse_, or later updates would fail as well.
    if (!db_ || inUse_) return false;
    inUse_ = true;
    bool ok = false;
    sqlite3_stmt* statement = prepare(sql, "_executeUpdate", ok);
    if (!ok) {
        inUse_ = false;
        return false;
    }
    if (!statement) {  // nothing but whitespace or comments
        inUse_ = false;
        return true;
    }
    if (parameters && !bind(statement, *parameters)) {
        sqlite3_finalize(statement);
        inUse_ = false;
        return false;
    }
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (rc == SQLITE_LOCKED) {
            const int reset = sqlite3_reset(statement);
            if (reset != SQLITE_LOCKED)
                engine::log("CCDatabase:_executeUpdate: Unexpected result from sqlite3_reset (%d) eu", reset);
        }
        reportLocked();
    } else if (rc == SQLITE_ERROR) {
        engine::log("Error calling sqlite3_step (%d: %s) SQLITE_ERROR", rc, lastErrorMessage().c_str());
    } else if (rc == SQLITE_MISUSE) {
        engine::log("Error calling sqlite3_step (%d: %s) SQLITE_MISUSE", rc, lastErrorMessage().c_str());
    } else if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        engine::log("Unknown error calling sqlite3_step (%d: %s)", rc, lastErrorMessage().c_str());
    }
    // sqlite3_finalize repeats the error of a failed step, so a constraint violation returns false
    // although the branches above only log. A statement that yields a row is stepped once and
    // counts as done.
    const int finalized = finalizeStatement(statement);
    inUse_ = false;
    return finalized == SQLITE_OK;
}

bool DBUtil::beginTransaction() {
    // EXCLUSIVE takes the lock at once, so waiting for another program happens here and not
    // halfway through the writes.
    const bool ok = executeUpdate("BEGIN EXCLUSIVE TRANSACTION;");
    if (ok) inTransaction_ = true;
    return ok;
}

bool DBUtil::commit() {
    const bool ok = executeUpdate("COMMIT TRANSACTION;");
    if (ok) inTransaction_ = false;
    return ok;
}

// True from a nested call says only that the operations ran; the outer transaction decides whether
// they are kept. The outermost call closes the connection at the end, even if it was open before.
bool DBUtil::runInOneTransaction(const std::function<void()>& operations) {
    if (heldOpen_ || inTransaction_) {  // already inside one: it takes these too
        operations();
        return true;
    }
    if (!open(-1) || !beginTransaction()) {
        engine::logWarning("could not begin one transaction for the results (%s); each is written by itself",
                           lastErrorMessage().c_str());
        // Closed first so that the operations open their own connection, as they would outside a
        // transaction. They have run even though the result is false.
        close();
        operations();
        return false;
    }
    // From here until it is cleared, close() finishes cursors but leaves the connection open, so
    // an operation's own close() cannot end the transaction early.
    heldOpen_ = true;
    operations();
    // Has to be cleared before the close() below, which would otherwise leave the connection open.
    // The operations return nothing, so one that failed does not stop the commit of the others.
    heldOpen_ = false;
    bool ok = commit();
    if (!ok) {
        engine::logError("could not commit the results: %s; none of them is kept", lastErrorMessage().c_str());
        // A commit refused because the file is busy leaves the transaction open, so it is undone
        // explicitly.
        rollback();
    }
    close();
    return ok;
}

bool DBUtil::rollback() {
    const bool ok = executeUpdate("ROLLBACK TRANSACTION;");
    if (ok) inTransaction_ = false;
    return ok;
}

// Reads one column of the first row and needs an open connection. `value` is left untouched when
// the result is false, so a caller can preset a default; further rows are ignored.
bool DBUtil::integerQuery(const char* sql, const std::vector<DBParameter>& parameters, const char* column,
                          int& value) {
    DBResultSet* cursor = executeQueryWithParameters(sql, parameters);
    if (!cursor) return false;
    const bool found = cursor->next();
    if (found) value = cursor->intForColumn(column);
    delete cursor;
    return found;
}
