// The access layer: connection, formatted and bound statements, cursors.
#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "progress/DBResultSet.h"
#include "DBTest.h"
#include "progress/DBUtil.h"
#include "engine/core/Log.h"

namespace {

// Exercises the access layer on a working database that sharedInstance has just created and
// migrated, so the version reads 2 and the records table starts empty. SetUp opens the connection
// that the tests share through db, and TearDown closes it before the base class purges the
// singleton. Statements go in as format strings or with bound values; queries hand back a cursor
// that the test steps with next and deletes itself. Failures are checked twice, by return value
// and by the captured log line.
class DBAccessTest : public DBTest {
protected:
    // The base SetUp has to run first: it purges the old singleton and sets the asset paths that
    // sharedInstance needs to build the working file.
    void SetUp() override {
        DBTest::SetUp();
        db = DBUtil::sharedInstance();
        ASSERT_NE(db, nullptr);
        ASSERT_TRUE(db->open(-1));
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a failed assertion in SetUp, so db can still be null
        // here.
        if (db) db->close();
        DBTest::TearDown();
    }
    DBUtil* db = nullptr;
};

TEST_F(DBAccessTest, OpenTwiceKeepsTheConnectionAndCloseForgetsIt) {
    sqlite3* handle = db->sqliteHandle();
    EXPECT_TRUE(db->open(-1));
    // The same pointer shows that the second open kept the connection instead of replacing it.
    EXPECT_EQ(db->sqliteHandle(), handle);
    EXPECT_TRUE(db->close());
    EXPECT_EQ(db->sqliteHandle(), nullptr);
    // Closing an already closed database counts as success, and the error getters then report no
    // error.
    EXPECT_TRUE(db->close());
    EXPECT_EQ(db->lastErrorCode(), 0);
    EXPECT_EQ(db->lastErrorMessage(), "");
    EXPECT_FALSE(db->hadError());
    EXPECT_EQ(db->finalizeStatement(nullptr), -1);
    EXPECT_EQ(db->getBusyRetryTimeout(), 0);
}

TEST_F(DBAccessTest, QueryWithoutConnectionIsRefusedWithItsLogLine) {
    // With the connection gone, a query answers null and an update answers false; neither opens
    // the database by itself.
    db->close();
    engine::LogCapture log;
    EXPECT_EQ(db->executeQuery("select version from version"), nullptr);
    EXPECT_TRUE(log.contains("could not open db to get version"));
    EXPECT_FALSE(db->executeUpdate("update version set version=3"));
}

TEST_F(DBAccessTest, ColumnIndexForNameComparesTheArgumentExactly) {
    DBResultSet* rs = db->executeQuery("select version from version");
    ASSERT_NE(rs, nullptr);
    ASSERT_TRUE(rs->next());
    EXPECT_EQ(rs->columnIndexForName("version"), 0);
    engine::LogCapture log;
    EXPECT_EQ(rs->columnIndexForName("Version"), -1);
    EXPECT_TRUE(log.contains("Can't find column index for name: Version"));
    // An unknown name gives index -1, which reads as 0. The exact name gives 2, the version after
    // migration, so a wrong spelling looks like a real zero to the caller.
    EXPECT_EQ(rs->intForColumn("Version"), 0);
    EXPECT_EQ(rs->intForColumn("version"), 2);
    delete rs;
}

TEST_F(DBAccessTest, UpperCaseAliasesAreReadByLowerCaseNames) {
    // Column names are lowered when stored while the argument is compared as given, so callers
    // must ask in lower case: NUM is found as "num".
    DBResultSet* rs = db->executeQuery("select 7 as NUM, 'Hi' as MixedCase, 2.5 AS Real_Value");
    ASSERT_NE(rs, nullptr);
    ASSERT_TRUE(rs->next());
    EXPECT_EQ(rs->columnCount(), 3);
    EXPECT_EQ(rs->columnNameForIndex(0), "num");
    EXPECT_EQ(rs->columnNameForIndex(1), "mixedcase");
    EXPECT_EQ(rs->columnNameForIndex(2), "real_value");
    // Three columns have indexes 0 to 2, so 3 is the first one past the end; it and -1 give an
    // empty name.
    EXPECT_EQ(rs->columnNameForIndex(3), "");
    EXPECT_EQ(rs->columnNameForIndex(-1), "");
    EXPECT_EQ(rs->intForColumn("num"), 7);
    EXPECT_EQ(rs->stringForColumn("mixedcase"), "Hi");
    EXPECT_DOUBLE_EQ(rs->doubleForColumn("real_value"), 2.5);
    delete rs;
}

TEST_F(DBAccessTest, TypedGettersByNameAndIndex) {
    // 1099511627776 is 2 to the power 40. Its low 32 bits are all zero, so a getter that narrowed
    // to int would return 0 and be noticed.
    DBResultSet* rs = db->executeQuery("select 1099511627776 as big, 0 as no, 3 as yes, x'0102ff' as blob");
    ASSERT_NE(rs, nullptr);
    ASSERT_TRUE(rs->next());
    EXPECT_EQ(rs->longForColumn("big"), 1099511627776LL);
    EXPECT_EQ(rs->int64ForColumnIndex(0), 1099511627776LL);
    EXPECT_FALSE(rs->boolForColumn("no"));
    // Any nonzero value counts as true; the column holds 3.
    EXPECT_TRUE(rs->boolForColumnIndex(2));
    EXPECT_EQ(rs->intForColumnIndex(2), 3);
    EXPECT_FALSE(rs->columnIsNull("big"));

    unsigned int size = 99;
    unsigned char* copy = rs->dataForColumn("blob", size);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(size, 3u);
    EXPECT_EQ(copy[0], 0x01);
    EXPECT_EQ(copy[2], 0xff);
    // dataForColumn hands out a malloc copy that the caller must free.
    std::free(copy);
    // The no-copy getter points into the current row, which belongs to the statement. It must not
    // be freed, nor used once the cursor moves or closes.
    const unsigned char* inPlace = rs->dataNoCopyForColumnIndex(3, size);
    ASSERT_NE(inPlace, nullptr);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(inPlace[1], 0x02);
    delete rs;
}

TEST_F(DBAccessTest, NullAndMissingColumnsReadAsEmpty) {
    DBResultSet* rs = db->executeQuery("select NULL as blank");
    ASSERT_NE(rs, nullptr);
    ASSERT_TRUE(rs->next());
    EXPECT_TRUE(rs->columnIsNull("blank"));
    EXPECT_TRUE(rs->columnIndexIsNull(0));
    EXPECT_EQ(rs->stringForColumn("blank"), "");
    EXPECT_EQ(rs->intForColumn("blank"), 0);
    EXPECT_DOUBLE_EQ(rs->doubleForColumn("blank"), 0.0);
    // A nonzero start value proves that the getter writes the size even when it returns null; it
    // is set again before each call for the same reason.
    unsigned int size = 42;
    EXPECT_EQ(rs->dataForColumn("blank", size), nullptr);
    EXPECT_EQ(size, 0u);
    size = 42;
    EXPECT_EQ(rs->dataNoCopyForColumn("blank", size), nullptr);
    EXPECT_EQ(size, 0u);
    // Negative and out-of-range indexes read as defaults.
    EXPECT_EQ(rs->stringForColumnIndex(-1), "");
    EXPECT_EQ(rs->intForColumnIndex(5), 0);
    size = 42;
    EXPECT_EQ(rs->dataForColumnIndex(-1, size), nullptr);
    EXPECT_EQ(size, 0u);
    delete rs;
}

TEST_F(DBAccessTest, NextAfterTheLastRowFinalizesTheStatement) {
    DBResultSet* rs = db->executeQuery("select 1 as a union all select 2");
    ASSERT_NE(rs, nullptr);
    ASSERT_TRUE(rs->next());
    // True means the cursor stands on a row, not that another one follows; it turns false only
    // after next has failed.
    EXPECT_TRUE(rs->hasAnotherRow());
    ASSERT_TRUE(rs->next());
    EXPECT_EQ(rs->intForColumn("a"), 2);
    EXPECT_FALSE(rs->next());
    EXPECT_FALSE(rs->hasAnotherRow());
    EXPECT_TRUE(rs->isClosed());
    // Asking for the statement after null gives the connection's first one, so null means that
    // none is left. The check comes before delete, which shows that next itself did the
    // finalizing.
    EXPECT_EQ(sqlite3_next_stmt(db->sqliteHandle(), nullptr), nullptr) << "statement left unfinalized";
    // Closing again after the automatic close is allowed, and next on a closed cursor just returns
    // false.
    rs->close();
    rs->close();
    EXPECT_FALSE(rs->next());
    delete rs;
}

TEST_F(DBAccessTest, ClosingTheConnectionFinishesACursorLeftOpen) {
    DBResultSet* rs = db->executeQuery("select 1 as a union all select 2");
    ASSERT_NE(rs, nullptr);
    ASSERT_TRUE(rs->next());
    engine::LogCapture log;
    // SQLite refuses to close a connection that still has an unfinalized statement, so close has
    // to finish the cursor first.
    EXPECT_TRUE(db->close());
    EXPECT_TRUE(rs->isClosed());
    EXPECT_FALSE(rs->next());
    EXPECT_TRUE(log.contains("closing a db cursor that was left open"));
    // Only the statement was taken away by close; the cursor object still belongs to the test.
    delete rs;
}

TEST_F(DBAccessTest, PreparationErrorsAreLoggedWithCodeAndQuotedMessage) {
    engine::LogCapture log;
    EXPECT_EQ(db->executeQuery("select nonsense from nowhere"), nullptr);
    EXPECT_TRUE(log.contains("CCDatabase:_executeQuery: DB Error: 1 \"no such table: nowhere\""));
    EXPECT_FALSE(db->executeUpdate("update nowhere set a=1"));
    EXPECT_TRUE(log.contains("CCDatabase:_executeUpdate: DB Error: 1 \"no such table: nowhere\""));
    // hadError still reports the failed update, because no later call has succeeded yet.
    EXPECT_TRUE(db->hadError());
    // The update flag is free again afterwards.
    EXPECT_FALSE(db->inUse());
    // This would be refused if the failed update had left the in-use flag set.
    EXPECT_TRUE(db->executeUpdate("insert into records(location,truck,time,distance) values(1,1,1,1)"));
}

TEST_F(DBAccessTest, StepErrorsFailTheUpdate) {
    ASSERT_TRUE(db->executeUpdate("insert into records(location,truck,time,distance) values(1,1,1,1)"));
    engine::LogCapture log;
    // The row repeats location 1 and truck 1 and differs only in time and distance, so those two
    // do not make a record distinct. 19 is SQLITE_CONSTRAINT.
    EXPECT_FALSE(db->executeUpdate("insert into records(location,truck,time,distance) values(1,1,2,2)"));
    EXPECT_TRUE(log.contains("Unknown error calling sqlite3_step (19: UNIQUE constraint failed"));
}

TEST_F(DBAccessTest, RuntimeStepErrorsAreLoggedByUpdatesAndCursors) {
    engine::LogCapture log;
    // The expression yields the smallest 64-bit integer, whose absolute value does not fit. The
    // SQL is valid, so preparation succeeds and the error appears only when the statement is
    // stepped.
    EXPECT_FALSE(db->executeUpdate("select abs(-9223372036854775807 - 1)"));
    EXPECT_TRUE(log.contains("Error calling sqlite3_step (1: integer overflow) SQLITE_ERROR"));
    DBResultSet* rs = db->executeQuery("select abs(-9223372036854775807 - 1) as a");
    // The query still returns a cursor, since no row has been computed yet. The first next meets
    // the error, logs it and closes the cursor.
    ASSERT_NE(rs, nullptr);
    EXPECT_FALSE(rs->next());
    EXPECT_TRUE(rs->isClosed());
    EXPECT_TRUE(log.contains("Error calling sqlite3_step (1: integer overflow) rs"));
    delete rs;
}

// Another process holds the database exclusively for a moment; statements wait
// for it instead of failing.
TEST_F(DBAccessTest, BusyDatabaseIsRetriedUntilItIsFree) {
    // The pipe lets the child say when it holds the lock. Without it the parent could query before
    // the child has locked anything, and the test would prove nothing.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child opens its own connection, because SQLite connections must not be used across a
        // fork.
        RawDb other(workingDbPath());
        const bool locked = other.exec("BEGIN EXCLUSIVE; insert into records(location,truck,time,distance) "
                                       "values(5,5,5,5);");
        const char flag = locked ? 'y' : 'n';
        // _exit ends the child without running exit handlers or flushing output buffers inherited
        // from the test program.
        if (write(ready[1], &flag, 1) != 1) _exit(2);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        other.exec("COMMIT;");
        _exit(locked ? 0 : 1);
    }
    // The parent gives up its write end, so a child that dies early makes read return 0 instead of
    // blocking forever.
    close(ready[1]);
    char flag = 0;
    ASSERT_EQ(read(ready[0], &flag, 1), 1);
    close(ready[0]);
    ASSERT_EQ(flag, 'y');

    DBResultSet* rs = db->executeQuery("select count(*) as n from records where location=5");
    ASSERT_NE(rs, nullptr);
    ASSERT_TRUE(rs->next());
    // The row becomes visible only with the child's commit, so 1 proves that the query waited out
    // the lock.
    EXPECT_EQ(rs->intForColumn("n"), 1) << "read before the other process committed";
    delete rs;
    EXPECT_TRUE(db->executeUpdate("insert into records(location,truck,time,distance) values(6,6,6,6)"));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Statements of exactly the buffer's capacity run; one character more is refused.
TEST_F(DBAccessTest, FormattedStatementsLongerThanTheBufferAreRefused) {
    const std::string head = "select 1 as one -- ";
    // The head is 19 characters, so 492 x's bring the text to 511, and the ending zero fills the
    // 512th byte. The head ends in an SQL comment mark, which keeps the padding from changing the
    // statement.
    const std::string fits = head + std::string(511 - head.size(), 'x');
    ASSERT_EQ(fits.size(), 511u);
    DBResultSet* rs = db->executeQuery("%s", fits.c_str());
    ASSERT_NE(rs, nullptr);
    EXPECT_TRUE(rs->next());
    delete rs;

    engine::LogCapture log;
    // The x in the format makes 512 characters, leaving no room for the ending zero.
    EXPECT_EQ(db->executeQuery("%sx", fits.c_str()), nullptr);
    EXPECT_TRUE(log.contains("statement of 512 characters does not fit the 512-byte buffer, not run"));

    // A cut-off update would still be valid SQL here: the truncated text would
    // set every truck's time. It must not run at all.
    ASSERT_TRUE(db->executeUpdate("insert into records(location,truck,time,distance) values(1,1,5,5)"));
    const std::string padding(600, ' ');
    EXPECT_FALSE(db->executeUpdate("update records set time=0%s where truck=99", padding.c_str()));
    DBResultSet* check = db->executeQuery("select time from records where location=1 and truck=1");
    ASSERT_NE(check, nullptr);
    ASSERT_TRUE(check->next());
    // The stored row is truck 1, which "truck=99" does not match, so a 0 here could only come from
    // a statement that lost its where clause.
    EXPECT_DOUBLE_EQ(check->doubleForColumn("time"), 5.0);
    delete check;
}

// A SQL function that tries to run an update while the update calling it executes.
struct ReentryProbe {
    DBUtil* db = nullptr;
    int calls = 0;
    bool result = true;
};

// SQLite calls this while it steps the outer insert, so the inner update arrives before the outer
// one has finished. The probe comes in through the user data pointer and carries the outcome back
// to the test.
void reenter(sqlite3_context* context, int, sqlite3_value**) {
    auto* probe = static_cast<ReentryProbe*>(sqlite3_user_data(context));
    ++probe->calls;
    probe->result = probe->db->_executeUpdate("insert into records(location,truck,time,distance) values(9,9,9,9)");
    // The 1 becomes the time value of the outer row, so the outer insert can complete.
    sqlite3_result_int(context, 1);
}

TEST_F(DBAccessTest, UpdateIsRefusedWhileAnotherUpdateExecutes) {
    ReentryProbe probe;
    probe.db = db;
    ASSERT_EQ(sqlite3_create_function(db->sqliteHandle(), "reenter", 0, SQLITE_UTF8, &probe, reenter, nullptr,
                                      nullptr),
              SQLITE_OK);
    EXPECT_TRUE(db->_executeUpdate("insert into records(location,truck,time,distance) values(1, 1, reenter(), 3)"));
    // One call proves that the function ran, so the false result below is a real refusal.
    EXPECT_EQ(probe.calls, 1);
    EXPECT_FALSE(probe.result);
    EXPECT_FALSE(db->inUse());
    DBResultSet* rs = db->executeQuery("select count(*) as n from records where location=9");
    ASSERT_NE(rs, nullptr);
    ASSERT_TRUE(rs->next());
    EXPECT_EQ(rs->intForColumn("n"), 0);
    delete rs;
}

TEST_F(DBAccessTest, TransactionsCommitAndRollBack) {
    ASSERT_TRUE(db->beginTransaction());
    EXPECT_TRUE(db->inTransaction());
    // The arguments are variadic and get no conversion: %i needs an int and %f a double, hence 3.0
    // and 4.0.
    ASSERT_TRUE(db->executeUpdate("insert into records(location,truck,time,distance) values(%i,%i,%f,%f)", 1, 2,
                                  3.0, 4.0));
    ASSERT_TRUE(db->rollback());
    EXPECT_FALSE(db->inTransaction());
    ASSERT_TRUE(db->beginTransaction());
    ASSERT_TRUE(db->executeUpdate("insert into records(location,truck,time,distance) values(2,2,3,4)"));
    ASSERT_TRUE(db->commit());
    EXPECT_FALSE(db->inTransaction());
    DBResultSet* rs = db->executeQuery("select group_concat(location) as l from records");
    ASSERT_NE(rs, nullptr);
    ASSERT_TRUE(rs->next());
    // The rolled-back row had location 1, so "1,2" here would mean that the rollback kept it.
    EXPECT_EQ(rs->stringForColumn("l"), "2");
    delete rs;
    // A commit with no transaction open fails and says so.
    EXPECT_FALSE(db->commit());
}

TEST_F(DBAccessTest, BoundValuesNeverBecomeSql) {
    // The text holds a closing quote, a second statement and printf conversions. Getting it back
    // unchanged shows that neither the SQL parser nor the formatter interpreted it.
    const std::string hostile = "x'); drop table records; --%s%n";
    ASSERT_TRUE(db->executeUpdateWithParameters("insert into records(location,truck,time,distance) values(?,?,?,?)",
                                                {int64_t{3}, int64_t{4}, 1.5, 2.0}));
    DBResultSet* rs = db->executeQueryWithParameters("select ? as echo, count(*) as n from records where truck=?",
                                                     {hostile, int64_t{4}});
    ASSERT_NE(rs, nullptr);
    ASSERT_TRUE(rs->next());
    EXPECT_EQ(rs->stringForColumn("echo"), hostile);
    EXPECT_EQ(rs->intForColumn("n"), 1);
    delete rs;
    engine::LogCapture log;
    // SQLite treats an unbound placeholder as NULL, so "truck=?" would match no row and the update
    // would seem to succeed. The count mismatch is refused instead.
    EXPECT_FALSE(db->executeUpdateWithParameters("update records set time=? where truck=?", {1.0}));
    EXPECT_TRUE(log.contains("statement takes 2 values but 1 were given"));
}

} // namespace
