// The game's own queries on the progress store: the schema version and the
// mission migration, the records and the missions. The file, the connection and
// the statements are in DBUtil.cpp.
#include "progress/DBUtil.h"

#include <sqlite3.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "progress/Achievement.h"
#include "progress/DBResultSet.h"
#include "progress/Record.h"

namespace {

// Read through FileUtils by readMissionList; migrateV2 is the code here that turns its entries
// into rows.
const char* const kMissionList = "achievements1.json";
// migrateV2 inserts the whole mission list once for each truck number from 1 to 13, so a list of
// 20 missions becomes 260 rows.
constexpr int kTruckNumbersMigrated = 13;

// Builds a mission from the row the cursor stands on, so next() must have returned true first.
// Columns are found by name, which lets the queries use "select *" whatever the column order. The
// caller owns the new object.
Achievement* readAchievement(const DBResultSet& row) {
    auto* a = new Achievement();
    a->slug = row.stringForColumn("slug");
    a->truck = row.intForColumn("truck");
    a->name = row.stringForColumn("name");
    a->progress = static_cast<float>(row.doubleForColumn("progress"));
    a->progressrequired = static_cast<float>(row.doubleForColumn("progressrequired"));
    a->complete = row.boolForColumn("complete");
    a->active = row.boolForColumn("active");
    a->priority = row.intForColumn("priority");
    a->groupname = row.stringForColumn("groupname");
    return a;
}

// One usable element of the mission list, before it is multiplied by truck. The strings and the
// priority must be present in the JSON; progressrequired may be absent and then stays 0.
struct MissionEntry {
    std::string slug;
    std::string name;
    int priority = 0;
    std::string groupname;
    double progressrequired = 0;
};

// Reads the shipped mission list; false (with a log line) when it is missing or
// unreadable, so the migration is left for a later start.
bool readMissionList(std::vector<MissionEntry>& missions) {
    auto& files = engine::FileUtils::shared();
    std::optional<std::string> bytes = files.getFileData(kMissionList);
    if (!bytes) {
        engine::logWarning("could not read mission list %s", kMissionList);
        return false;
    }
    // Anything after the last "]" is not part of the list.
    const std::size_t end = bytes->rfind(']');
    // Without this check npos + 1 would wrap to 0 below, and the parser would get an empty text
    // instead of this clearer log line.
    if (end == std::string::npos) {
        engine::logWarning("mission list %s holds no array", kMissionList);
        return false;
    }
    // Keeps everything up to and including the last bracket: for "[1] x" the bracket is at index
    // 2, so substr(0, 3) gives "[1]".
    const std::string text = bytes->substr(0, end + 1);
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsArray()) {
        engine::logWarning("could not parse mission list %s: %s at offset %zu", kMissionList,
                    doc.HasParseError() ? rapidjson::GetParseError_En(doc.GetParseError()) : "not an array",
                    doc.HasParseError() ? doc.GetErrorOffset() : std::size_t{0});
        return false;
    }
    std::size_t index = 0;
    for (const auto& element : doc.GetArray()) {
        // Taken before any check, so skipped elements count too and the logged number is the
        // element's zero-based place in the array.
        const std::size_t position = index++;
        // Copies a string member into out, or returns false when the element is no object or the
        // member is missing or of another type. The object test must come first, because
        // RapidJSON's FindMember may only be called on an object.
        auto stringField = [&](const char* key, std::string& out) {
            if (!element.IsObject()) return false;
            auto it = element.FindMember(key);
            if (it == element.MemberEnd() || !it->value.IsString()) return false;
            out.assign(it->value.GetString(), it->value.GetStringLength());
            return true;
        };
        MissionEntry entry;
        // The chain stops at the first failure. An element that is not an object already fails on
        // "slug", so the direct FindMember calls further down are reached only with real objects.
        bool ok = stringField("slug", entry.slug) && stringField("name", entry.name) &&
                  stringField("groupname", entry.groupname);
        if (ok) {
            auto priority = element.FindMember("priority");
            // IsInt looks at how the number was written: 2 passes, while 2.0 is parsed as a double
            // and the mission is skipped.
            ok = priority != element.MemberEnd() && priority->value.IsInt();
            if (ok) entry.priority = priority->value.GetInt();
        }
        if (!ok) {
            engine::log("skipping mission %zu of %s: it needs slug, name, groupname and an integer priority",
                        position, kMissionList);
            continue;
        }
        auto required = element.FindMember("progressrequired");
        if (required != element.MemberEnd() && required->value.IsNumber())
            entry.progressrequired = required->value.GetDouble();
        missions.push_back(std::move(entry));
    }
    // True means the array could be read, not that each element was usable; a skipped mission does
    // not fail the list.
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Schema version and migration

int DBUtil::getVersion() {
    // Returns -1 when the database cannot be opened, the query fails or the table has no row, so
    // callers can tell these from a stored version.
    if (!open()) return -1;
    int version = -1;
    DBResultSet* cursor = executeQuery("select version from version");
    if (cursor) {
        if (cursor->next()) version = cursor->intForColumn("version");
        // The cursor goes before close(), since a connection must not be closed under a live
        // statement.
        delete cursor;
    }
    close();
    return version;
}

// Fills the achievements table from the mission list and raises the schema version to 2. The list
// is read before the database is opened, so an unreadable list leaves the database untouched.
bool DBUtil::migrateV2() {
    std::vector<MissionEntry> missions;
    if (!readMissionList(missions)) return false;

    if (!open()) {
        engine::log("could not open db for migrateV2");
        return false;
    }
    if (!beginTransaction()) {
        engine::log("could not begin transaction for migrateV2");
        close();
        return false;
    }

    bool lastInsert = true;
    for (int truck = 1; truck <= kTruckNumbersMigrated; ++truck) {
        for (const MissionEntry& m : missions) {
            // This text is only for the log. The statement that runs binds its values, so an
            // apostrophe in a mission name cannot break it.
            std::ostringstream text;
            text << "insert into achievements(slug,truck,name,progressrequired, priority, groupname) values("
                 << "'" << m.slug << "'," << truck << "," << "'" << m.name << "'," << m.progressrequired << ","
                 << m.priority << "," << "'" << m.groupname << "'" << ")";
            engine::log("sql = %s", text.str().c_str());
            lastInsert = executeUpdateWithParameters(
                "insert into achievements(slug,truck,name,progressrequired,priority,groupname) values(?,?,?,?,?,?)",
                {m.slug, int64_t{truck}, m.name, m.progressrequired, int64_t{m.priority}, m.groupname});
            if (!lastInsert)
                engine::logWarning("could not insert achievement %s: %s", m.slug.c_str(), lastErrorMessage().c_str());
        }
    }

    // The version goes up inside the same transaction as the missions, so a stop
    // at any point leaves either the old version with no missions or both.
    const bool raised = executeUpdate("update version set version=2");
    if (!raised) engine::logWarning("error updating to version 2: %s", lastErrorMessage().c_str());
    // commit() is tried only when the version update succeeded. If either fails, control falls
    // through to the rollback, which takes the inserted missions away again.
    if (raised && commit()) {
        close();
        return lastInsert;
    }
    engine::logWarning("rolling back migrateV2");
    rollback();
    close();
    return false;
}

// ---------------------------------------------------------------------------
// Records

Record* DBUtil::getRecord(int location, int truck) {
    // Null stands both for a failure and for a location and truck with no record yet. A record
    // that is returned belongs to the caller.
    if (!open()) {
        engine::log("could not open db for get record");
        return nullptr;
    }
    Record* record = nullptr;
    DBResultSet* cursor = executeQueryWithParameters(
        "select time as time, distance as distance from records where location=? and truck=?",
        {int64_t{location}, int64_t{truck}});
    if (cursor) {
        if (cursor->next()) {
            record = new Record();
            record->time = static_cast<float>(cursor->doubleForColumn("time"));
            record->distance = static_cast<float>(cursor->doubleForColumn("distance"));
        }
        delete cursor;
    }
    close();
    return record;
}

// The bare insert: it neither opens nor closes, so the caller must hold an open connection.
// insertRecord wraps it in both, while updateRecord calls it on the connection it already has.
bool DBUtil::insertRecordRow(int location, int truck, float time, float distance) {
    return executeUpdateWithParameters("insert into records(location,truck,time,distance) values(?,?,?,?);",
                                       {int64_t{location}, int64_t{truck}, double{time}, double{distance}});
}

bool DBUtil::insertRecord(int location, int truck, float time, float distance) {
    if (!open()) {
        engine::log("could not open for insert record");
        return false;
    }
    const bool ok = insertRecordRow(location, truck, time, distance);
    if (!ok) engine::log("could not insert record");
    close();
    return ok;
}

// Writes the record whether or not a row exists. For a first run the update matches no row yet
// succeeds, getRecord then finds nothing, and insertRecord adds the row.
bool DBUtil::updateRecord(int location, int truck, float time, float distance) {
    if (!open()) {
        engine::log("could not update record");
        return false;
    }
    const bool updated =
        executeUpdateWithParameters("update records set time=?, distance=? where location=? and truck = ?",
                                    {double{time}, double{distance}, int64_t{location}, int64_t{truck}});
    if (updated) {
        // The update succeeds on no row too; a record that reads back proves it landed.
        if (Record* existing = getRecord(location, truck)) {
            delete existing;
            close();
            return true;
        }
        // No close() is needed here: getRecord has already made its own close() call, and
        // insertRecord opens and closes for itself.
        return insertRecord(location, truck, time, distance);
    }
    engine::log("could not update record for location:%i, truck:%i, time:%f, distance: %f", location, truck,
                static_cast<double>(time), static_cast<double>(distance));
    // The update failed before getRecord was called, so the connection is still open and the bare
    // insert can use it.
    const bool inserted = insertRecordRow(location, truck, time, distance);
    if (!inserted) engine::logWarning("could not insert record either");
    close();
    return inserted;
}

// ---------------------------------------------------------------------------
// Missions

std::vector<Achievement*> DBUtil::readAchievements(DBResultSet* cursor, std::size_t limit) {
    // Takes ownership of the cursor, and a null one from a failed query gives an empty list. The
    // size is tested before next(), so no row beyond the limit is fetched. Callers close the
    // connection only after this returns, when the cursor is gone.
    std::vector<Achievement*> result;
    if (!cursor) return result;
    while (result.size() < limit && cursor->next()) result.push_back(readAchievement(*cursor));
    delete cursor;
    return result;
}

std::vector<Achievement*> DBUtil::getActiveAchievements(int truck) {
    if (!open()) {
        engine::log("could not open db for get active achievements");
        return {};
    }
    // A lower priority number comes first, and rowid settles ties so that equal priorities come
    // back in the same order each time.
    std::vector<Achievement*> result = readAchievements(
        executeQueryWithParameters("select * from achievements where active=1 and complete=0 and truck=? "
                                   "order by priority, rowid limit 3",
                                   {int64_t{truck}}),
        3);
    close();
    return result;
}

// Finds the first mission of the truck that is neither active nor complete and whose groupname is
// not excluded. Null means that none is left or that the database could not be read.
Achievement* DBUtil::getNextAchievement(int truck, const std::vector<std::string>& excludedKinds) {
    if (!open()) {
        engine::log("could not open db for get next achievement");
        return nullptr;
    }
    // Kinds are compared without regard to case, here as everywhere else.
    std::string sql = "select * from achievements where active=0 and complete=0 and truck=?";
    std::vector<DBParameter> parameters{int64_t{truck}};
    // An empty list adds no clause. Two kinds add "not in (lower(?) , lower(?))", with parameters
    // in the order truck, first kind, second kind; each placeholder and its value must be added
    // together to keep that order.
    if (!excludedKinds.empty()) {
        sql += " and lower(groupname) not in (";
        for (std::size_t i = 0; i < excludedKinds.size(); ++i) {
            if (i) sql += " , ";
            sql += "lower(?)";
            parameters.emplace_back(excludedKinds[i]);
        }
        sql += ") ";
    }
    sql += " order by priority asc, rowid asc limit 1";
    std::vector<Achievement*> found = readAchievements(executeQueryWithParameters(sql.c_str(), parameters), 1);
    close();
    return found.empty() ? nullptr : found.front();
}

Achievement* DBUtil::getNextAchievement(int truck) { return getNextAchievement(truck, {}); }

// Tops the truck's active missions up to three and returns only the ones it has just activated;
// with one already active it looks for two more. The caller owns those, while the active ones
// loaded for comparison are deleted here.
std::vector<Achievement*> DBUtil::getNewAchievements(int truck) {
    std::vector<Achievement*> active = getActiveAchievements(truck);
    std::vector<Achievement*> result;
    if (active.size() < 3) {
        std::vector<std::string> excluded;
        // Seeding the list with the active kinds, and adding each new one below, keeps a new
        // mission from sharing a kind with an active one or with another new one.
        for (const Achievement* a : active) excluded.push_back(a->groupname);
        const std::size_t wanted = 3 - active.size();
        for (std::size_t i = 0; i < wanted; ++i) {
            Achievement* next = getNextAchievement(truck, excluded);
            // Nothing of another kind is left, so the result ends up shorter than wanted.
            if (!next) continue;
            result.push_back(next);
            // The flag is set before save(), so the object being saved already carries its new
            // state.
            next->active = true;
            next->save();
            excluded.push_back(next->groupname);
        }
    }
    for (Achievement* a : active) delete a;
    return result;
}

Achievement* DBUtil::getAchievementBySlug(const std::string& slug, int truck) {
    if (!open()) {
        engine::log("could not open db for get achievement by slug");
        return nullptr;
    }
    // The slug alone does not pick out a row, because migrateV2 inserts the same slug for each
    // truck.
    std::vector<Achievement*> found = readAchievements(
        executeQueryWithParameters("select * from achievements where slug=? and truck=?", {slug, int64_t{truck}}),
        1);
    close();
    return found.empty() ? nullptr : found.front();
}

int DBUtil::getNumCompleteAchievements(int truck) {
    if (!open()) return 0;
    int count = 0;
    // count(*) gives a row even when nothing matches, and the alias "num" is the column name that
    // integerQuery is told to read.
    integerQuery("select count(*) as num from achievements where complete=1 and truck=?", {int64_t{truck}}, "num",
                 count);
    close();
    return count;
}

int DBUtil::getNumTotalAchievements(int truck) {
    if (!open()) return 0;
    int count = 0;
    integerQuery("select count(*) as num from achievements where truck=?", {int64_t{truck}}, "num", count);
    close();
    return count;
}

// Writes the mission's other fields to the row found by slug and truck, so changing either of
// those two on the object would aim at a different row. True means the statement ran, even if no
// row matched.
bool DBUtil::updateAchievement(Achievement* a) {
    if (!a) return false;
    if (!open()) {
        engine::log("could not open db for achievement update");
        return false;
    }
    const bool ok = executeUpdateWithParameters(
        "update achievements set name=?, progressrequired=?, progress=?, priority=?, groupname=?, complete=?, "
        "active=? where slug=? and truck=?",
        {a->name, double{a->progressrequired}, double{a->progress}, int64_t{a->priority}, a->groupname,
         int64_t{a->complete ? 1 : 0}, int64_t{a->active ? 1 : 0}, a->slug, int64_t{a->truck}});
    // The error text is fetched before close(), while the connection it describes is still there.
    if (!ok)
        engine::logWarning("could not update achievement %s - %i: %s", a->slug.c_str(), a->truck,
                    lastErrorMessage().c_str());
    close();
    return ok;
}
