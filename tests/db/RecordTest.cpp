// Best records per location and truck.
#include <memory>

#include "DBTest.h"
#include "progress/DBUtil.h"
#include "progress/Record.h"

namespace {

class RecordTest : public DBTest {
protected:
    void SetUp() override {
        DBTest::SetUp();
        useMissionList("missions_three.json");
        db = DBUtil::sharedInstance();
        ASSERT_NE(db, nullptr);
    }
    // Counts rows through a separate RawDb, so an update that wrongly added a second row would
    // show even if getRecord() still returned the right values.
    long long rows() const { return RawDb(workingDbPath()).integer("select count(*) from records"); }
    DBUtil* db = nullptr;
};

TEST_F(RecordTest, EmptyTableHasNoRecord) {
    // A missing record is null, not a record of zeros, so callers have to test the pointer.
    EXPECT_EQ(db->getRecord(1, 1), nullptr);
    EXPECT_EQ(db->getRecord(5, 10), nullptr);
}

TEST_F(RecordTest, UpdateAddsExactlyOneRowThenUpdatesIt) {
    ASSERT_TRUE(db->updateRecord(2, 3, 61.5f, 1.25f));
    EXPECT_EQ(rows(), 1);
    std::unique_ptr<Record> first(db->getRecord(2, 3));
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->time, 61.5f);
    EXPECT_FLOAT_EQ(first->distance, 1.25f);

    // The row for this pair exists now, so the same call overwrites it and the count stays at 1.
    ASSERT_TRUE(db->updateRecord(2, 3, 95.0f, 2.75f));
    EXPECT_EQ(rows(), 1);
    std::unique_ptr<Record> second(db->getRecord(2, 3));
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(second->time, 95.0f);
    EXPECT_FLOAT_EQ(second->distance, 2.75f);
    // It writes what it is given; the caller decides whether it is better.
    ASSERT_TRUE(db->updateRecord(2, 3, 10.0f, 0.5f));
    std::unique_ptr<Record> third(db->getRecord(2, 3));
    ASSERT_NE(third, nullptr);
    EXPECT_FLOAT_EQ(third->distance, 0.5f);
    EXPECT_EQ(rows(), 1);
}

TEST_F(RecordTest, RecordsAreKeptPerLocationAndTruck) {
    ASSERT_TRUE(db->updateRecord(1, 1, 10.0f, 1.0f));
    ASSERT_TRUE(db->updateRecord(1, 2, 20.0f, 2.0f));
    // insertRecord() only adds: unlike updateRecord() it fails when the pair already has a row, as
    // the repeat further down shows.
    ASSERT_TRUE(db->insertRecord(2, 1, 30.0f, 3.0f));
    EXPECT_EQ(rows(), 3);
    // The pairs (1, 2) and (2, 1) hold different values, so a query that swapped location and
    // truck would return 3.0 here instead of 2.0.
    std::unique_ptr<Record> record(db->getRecord(1, 2));
    ASSERT_NE(record, nullptr);
    EXPECT_FLOAT_EQ(record->distance, 2.0f);
    std::unique_ptr<Record> other(db->getRecord(2, 1));
    ASSERT_NE(other, nullptr);
    EXPECT_FLOAT_EQ(other->time, 30.0f);
    EXPECT_EQ(db->getRecord(2, 2), nullptr);
    // A second row for the same place is refused by the table.
    EXPECT_FALSE(db->insertRecord(2, 1, 31.0f, 3.1f));
    EXPECT_EQ(rows(), 3);
}

TEST_F(RecordTest, RecordsSurviveARestart) {
    ASSERT_TRUE(db->updateRecord(4, 9, 123.25f, 3.5f));
    // After purge() the pointer from SetUp must not be used again, so db is fetched anew. The
    // record can then only come from the stored file.
    DBUtil::purge();
    db = DBUtil::sharedInstance();
    ASSERT_NE(db, nullptr);
    std::unique_ptr<Record> record(db->getRecord(4, 9));
    ASSERT_NE(record, nullptr);
    EXPECT_FLOAT_EQ(record->time, 123.25f);
    EXPECT_FLOAT_EQ(record->distance, 3.5f);
}

} // namespace
