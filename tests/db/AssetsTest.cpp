// The shipped initial database and mission list.
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

#include <rapidjson/document.h>

#include "progress/Achievement.h"
#include "DBTest.h"
#include "progress/DBUtil.h"

namespace {

// Checks the published database and mission list as they ship, then runs a first start on them.
// One test rebuilds the database with the shell tool and compares schema listings, another reads
// the JSON directly, and the last goes through DBUtil, where the migration joins the two assets.
// The fixture adds nothing to DBTest, whose SetUp points the asset search at the published
// directory and purges the singleton.
class AssetsTest : public DBTest {};

// Flattens the schema into one line per object, so two databases compare with a single string
// equality. Ordering by type and name makes creation order irrelevant, but the stored SQL is
// compared as text, so even different spacing in a CREATE statement counts.
std::string describeSchema(const std::string& path) {
    RawDb raw(path);
    EXPECT_TRUE(raw.ok()) << path;
    sqlite3_stmt* statement = nullptr;
    std::string all;
    sqlite3_prepare_v2(raw.handle(), "select type, name, tbl_name, sql from sqlite_master order by type, name", -1,
                       &statement, nullptr);
    // A failed prepare leaves the statement null. The loop is then skipped, and finalizing null
    // does nothing.
    while (statement && sqlite3_step(statement) == SQLITE_ROW) {
        for (int i = 0; i < 4; ++i) {
            const unsigned char* t = sqlite3_column_text(statement, i);
            // SQLite stores a NULL sql text for the indexes it makes itself, such as those behind
            // UNIQUE, and a null pointer cannot be appended to a string.
            all += t ? reinterpret_cast<const char*>(t) : "<null>";
            all += "|";
        }
        all += "\n";
    }
    sqlite3_finalize(statement);
    return all;
}

TEST_F(AssetsTest, ShippedDatabaseMatchesTheSchemaTool) {
    TempDir out;
    const std::string built = out.file("built.sqlite");
    const std::string command = std::string("bash '") + RIDGEHAUL_SOURCE_DIR + "/tools/make-database.sh' '" + built +
                                "' >/dev/null";
    // Stops here when the tool fails, since there would be no built file to compare with.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string shipped = publishedAsset("ridgehaul.sqlite");
    EXPECT_EQ(describeSchema(shipped), describeSchema(built));

    RawDb raw(shipped);
    EXPECT_EQ(raw.integer("select count(*) from version"), 1);
    // Version 1 with no missions is the state the migration starts from; it fills the missions and
    // raises the version to 2.
    EXPECT_EQ(raw.integer("select version from version"), 1);
    EXPECT_EQ(raw.integer("select count(*) from achievements"), 0);
    EXPECT_EQ(raw.integer("select count(*) from records"), 0);
    // WAL mode would be recorded in the file itself and carried into every copy of it.
    EXPECT_EQ(raw.text("pragma journal_mode"), "delete");
    // dflt_value holds the text of the default expression, hence the comparison with the string
    // "0".
    for (const char* column : {"progress", "complete", "active"})
        EXPECT_EQ(raw.text(std::string("select dflt_value from pragma_table_info('achievements') where name='") +
                           column + "'"),
                  "0")
            << column;
}

TEST_F(AssetsTest, MissionListCoversEveryKindWithSafeNames) {
    const std::string text = readFile(publishedAsset("achievements1.json"));
    // The migration writes slug, name and group between single quotes in its insert, so a quote in
    // the list would end the literal early.
    EXPECT_EQ(text.find('\''), std::string::npos) << "a ' in the mission list";
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    ASSERT_FALSE(doc.HasParseError());
    ASSERT_TRUE(doc.IsArray());
    EXPECT_GE(doc.Size(), 30u);

    std::set<std::string> kinds, slugs;
    std::set<int> priorities;
    for (const auto& e : doc.GetArray()) {
        ASSERT_TRUE(e.IsObject());
        ASSERT_TRUE(e.HasMember("slug") && e["slug"].IsString());
        ASSERT_TRUE(e.HasMember("name") && e["name"].IsString());
        ASSERT_TRUE(e.HasMember("groupname") && e["groupname"].IsString());
        ASSERT_TRUE(e.HasMember("priority") && e["priority"].IsInt());
        const std::string name = e["name"].GetString();
        // A name may hold a percent sign only if it is a format that takes one float.
        EXPECT_TRUE(name.find('%') == std::string::npos || Achievement::isSingleFloatFormat(name)) << name;
        // insert returns false in second when the value is already in the set, which turns the set
        // into a duplicate check.
        EXPECT_TRUE(slugs.insert(e["slug"].GetString()).second) << "slug twice: " << e["slug"].GetString();
        EXPECT_TRUE(priorities.insert(e["priority"].GetInt()).second) << "priority twice: " << name;
        kinds.insert(e["groupname"].GetString());
    }
    // Comparing whole sets fails on an absent kind and on an unknown one alike.
    EXPECT_EQ(kinds, (std::set<std::string>{"miles", "doubler", "wrench", "nitrous", "checkpoints", "cargo", "cop",
                                            "totalmiles", "totalcargo", "totalcheckpoints"}));
}

// The game's own assets on a first start: every mission once per truck number,
// and a new player's first three missions are easy single-run goals.
TEST_F(AssetsTest, ShippedAssetsMigrateOnFirstStart) {
    DBUtil* db = DBUtil::sharedInstance();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->getVersion(), 2);
    const std::string text = readFile(publishedAsset("achievements1.json"));
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    const int n = static_cast<int>(doc.Size());
    // The migration stores each mission once for each of 13 truck numbers, so 30 missions would
    // give 390 rows. The loop below looks at trucks 1 to 10.
    EXPECT_EQ(RawDb(workingDbPath()).integer("select count(*) from achievements"), 13 * n);
    for (int truck = 1; truck <= 10; ++truck) {
        EXPECT_EQ(db->getNumTotalAchievements(truck), n);
        std::vector<Achievement*> first = db->getNewAchievements(truck);
        EXPECT_EQ(first.size(), 3u);
        for (Achievement* a : first) {
            const std::string kind = a->groupname;
            // rfind with position 0 can match only at the start, so this is a prefix test that
            // catches "totalmiles" and its like.
            EXPECT_EQ(kind.rfind("total", 0), std::string::npos) << "a cumulative first mission: " << a->slug;
            EXPECT_EQ(a->getFormattedName().find('%'), std::string::npos) << a->name;
            delete a;
        }
    }
}

} // namespace
