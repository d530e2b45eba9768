#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class Achievement;
class DBResultSet;
class Record;

// A value bound to a '?' placeholder of a statement.
using DBParameter = std::variant<int64_t, double, std::string>;

// The progress database: one working file in the writable directory, copied from
// the shipped initial database on first use and migrated once. Each domain
// operation opens the connection, works and closes it again; an operation called
// from inside another shares the open connection.
class DBUtil {
public:
    // The working database in the writable directory.
    static constexpr const char* kWorkingFileName = "ridgehaul.db";
    // The single instance, created (and the database prepared) on first call;
    // null when the working file can neither be found nor made.
    static DBUtil* sharedInstance();
    // Drops the instance and forgets the file path, so the next sharedInstance()
    // starts as a fresh process would (tests use a new writable directory each time).
    static void purge();

    static void initDbFilePath();
    static std::string getDbFilePath();
    static bool isDbFileExist();
    // Copies the initial database to the working path through a temporary file
    // that is renamed into place only once every byte is on disk.
    static bool createDbFile();

    virtual ~DBUtil();
    DBUtil(const DBUtil&) = delete;
    DBUtil& operator=(const DBUtil&) = delete;

    // Opens the connection unless it is open; the argument is not used.
    bool open(int flags = -1);
    bool close();

    // printf-style forms for fixed statements. A statement that would not fit the
    // 512-byte buffer is refused, never run cut short.
    DBResultSet* executeQuery(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool executeUpdate(const char* format, ...) __attribute__((format(printf, 2, 3)));
    DBResultSet* _executeQuery(const char* sql);
    bool _executeUpdate(const char* sql);
    // Forms with values bound to '?' placeholders: anything that comes from data
    // (slugs, names, kinds, numbers) goes this way and never into the text.
    DBResultSet* executeQueryWithParameters(const char* sql, const std::vector<DBParameter>& parameters);
    bool executeUpdateWithParameters(const char* sql, const std::vector<DBParameter>& parameters);

    bool beginTransaction();
    bool commit();
    bool rollback();
    bool inTransaction() const { return inTransaction_; }
    bool inUse() const { return inUse_; }
    // Runs `operations` (domain operations of this class, each opening and closing
    // as usual) on one connection inside one exclusive transaction: on disk they
    // are all there or none of them (a crash in between leaves the journal to
    // undo), and the file is synced once instead of once per statement. False
    // (logged, rolled back) when the transaction cannot begin or commit; the
    // operations then ran on their own, each written as before.
    bool runInOneTransaction(const std::function<void()>& operations);

    std::string lastErrorMessage() const;
    int lastErrorCode() const;
    bool hadError() const;
    int getBusyRetryTimeout() const { return busyRetryTimeout_; }
    sqlite3* sqliteHandle() const { return db_; }
    int finalizeStatement(sqlite3_stmt* statement);

    // Schema, migration and records.
    int getVersion();
    bool migrateV2();
    Record* getRecord(int location, int truck);
    bool insertRecord(int location, int truck, float time, float distance);
    bool updateRecord(int location, int truck, float time, float distance);

    // Missions; every list and object returned belongs to the caller.
    std::vector<Achievement*> getActiveAchievements(int truck);
    std::vector<Achievement*> getNewAchievements(int truck);
    Achievement* getNextAchievement(int truck, const std::vector<std::string>& excludedKinds);
    Achievement* getNextAchievement(int truck);
    Achievement* getAchievementBySlug(const std::string& slug, int truck);
    int getNumCompleteAchievements(int truck);
    int getNumTotalAchievements(int truck);
    bool updateAchievement(Achievement* achievement);

    // Cursor bookkeeping: a connection is never closed under a live statement.
    void forgetCursor(DBResultSet* cursor);
    // A statement found the database still locked after SQLite's own busy handler
    // waited the busy time limit: a lock another program never lets go of must not
    // freeze the game, so the statement fails with this log line.
    void reportLocked() const;
    // How long one statement waits for a locked database (2 s unless set; tests
    // shorten it); it takes effect at the next open.
    static void setBusyTimeLimit(std::chrono::milliseconds limit);
    static std::chrono::milliseconds busyTimeLimit();

private:
    DBUtil();

    // Prepares `sql` (SQLite's busy handler waits for a lock). On failure logs the
    // "DB Error" line for `caller` and sets `ok` false. A text with no statement
    // in it succeeds with a null statement.
    sqlite3_stmt* prepare(const char* sql, const char* caller, bool& ok);
    bool bind(sqlite3_stmt* statement, const std::vector<DBParameter>& parameters);
    DBResultSet* runQuery(const char* sql, const std::vector<DBParameter>* parameters);
    bool runUpdate(const char* sql, const std::vector<DBParameter>* parameters);
    bool integerQuery(const char* sql, const std::vector<DBParameter>& parameters, const char* column,
                      int& value);
    // Reads up to `limit` missions and deletes the cursor.
    std::vector<Achievement*> readAchievements(DBResultSet* cursor, std::size_t limit);
    bool insertRecordRow(int location, int truck, float time, float distance);
    // A working file SQLite calls not a database or corrupt, or that lacks the
    // schema, is kept aside under a new name and replaced by the shipped one.
    static bool replaceDamagedDbFile();

    static DBUtil* m_spShared;
    static std::string m_sDbFilePath;
    static bool m_sbIsFilePathInitialized;

    sqlite3* db_ = nullptr;
    int32_t busyRetryTimeout_ = 0;
    bool inTransaction_ = false;
    bool inUse_ = false;
    bool heldOpen_ = false;  // inside runInOneTransaction: close() leaves the connection open
    std::vector<DBResultSet*> cursors_;
};
