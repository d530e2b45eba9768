/*
 * Reads the rows of one prepared SQLite statement and hands out column values by name or index.
 * next steps the statement and closes the cursor as soon as a step gives no row, so values have to
 * be read between a true next and the following one. Access by name first finds the index and then
 * uses the index version, where validIndex turns a closed cursor or a bad index into a default
 * value. Closing goes through the owning DBUtil, which also drops the cursor from its list of open
 * ones.
 */
#include "progress/DBResultSet.h"

#include <sqlite3.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "progress/DBUtil.h"
#include "engine/core/Log.h"

DBResultSet* DBResultSet::create(DBUtil* owner, sqlite3_stmt* statement) {
    return new DBResultSet(owner, statement);
}

// The names are copied once and outlive the statement, so columnCount and the name lookups still
// work after close. A null statement gives a cursor without columns whose next is false at once.
DBResultSet::DBResultSet(DBUtil* owner, sqlite3_stmt* statement) : owner_(owner), statement_(statement) {
    const int count = statement_ ? sqlite3_column_count(statement_) : 0;
    columnNames_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const char* raw = sqlite3_column_name(statement_, i);
        std::string name = raw ? raw : "";
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        columnNames_.push_back(std::move(name));
    }
}

DBResultSet::~DBResultSet() { close(); }

void DBResultSet::close() {
    if (!statement_) return;
    sqlite3_stmt* statement = statement_;
    // Cleared before the owner is called, so a repeated close, such as the one from the
    // destructor, returns at the top.
    statement_ = nullptr;
    if (owner_) {
        owner_->finalizeStatement(statement);
        // DBUtil::close loops until its cursor list is empty and relies on this call to shrink it.
        owner_->forgetCursor(this);
    } else {
        sqlite3_finalize(statement);
    }
}

bool DBResultSet::next() {
    if (!statement_) return false;
    // The connection's busy handler has already waited for a lock when this returns busy.
    lastResult_ = sqlite3_step(statement_);
    if (lastResult_ == SQLITE_BUSY || lastResult_ == SQLITE_LOCKED) {
        if (lastResult_ == SQLITE_LOCKED) {
            const int reset = sqlite3_reset(statement_);
            if (reset != SQLITE_LOCKED)
                engine::log("DBResultSet::next: Unexpected result from sqlite3_reset (%d) rs", reset);
        }
        if (owner_) owner_->reportLocked();
    } else if (lastResult_ != SQLITE_ROW && lastResult_ != SQLITE_DONE) {
        // The connection is taken from the statement, so the error text is available without an
        // owner. It must be read before close below finalizes the statement.
        sqlite3* db = sqlite3_db_handle(statement_);
        if (lastResult_ == SQLITE_ERROR || lastResult_ == SQLITE_MISUSE)
            engine::log("Error calling sqlite3_step (%d: %s) rs", lastResult_, sqlite3_errmsg(db));
        else
            engine::log("Unknown error calling sqlite3_step (%d: %s) rs", lastResult_, sqlite3_errmsg(db));
    }
    const bool row = lastResult_ == SQLITE_ROW;
    // The end of the rows and an error both finalize here, so a cursor read to its end holds no
    // lock on the database.
    if (!row) close();
    return row;
}

// Tells whether the last step gave a row; it does not look ahead. Before the first next it is
// false.
bool DBResultSet::hasAnotherRow() const { return lastResult_ == SQLITE_ROW; }

int DBResultSet::columnCount() const { return static_cast<int>(columnNames_.size()); }

// Stored names are lower case, so an alias "Slug" is found as "slug" but not as "Slug". With
// duplicate names the first column wins.
int DBResultSet::columnIndexForName(const std::string& name) const {
    for (std::size_t i = 0; i < columnNames_.size(); ++i)
        if (columnNames_[i] == name) return static_cast<int>(i);
    engine::log("Can't find column index for name: %s", name.c_str());
    return -1;
}

std::string DBResultSet::columnNameForIndex(int index) const {
    if (index < 0 || index >= columnCount()) return "";
    return columnNames_[static_cast<std::size_t>(index)];
}

// SQLite leaves reads outside the row's columns undefined; they read as defaults here.
bool DBResultSet::validIndex(int index) const {
    return statement_ && index >= 0 && index < columnCount();
}

bool DBResultSet::columnIsNull(const std::string& name) const {
    return columnIndexIsNull(columnIndexForName(name));
}
// A missing column or closed cursor gives false, so false does not prove that a value is there.
bool DBResultSet::columnIndexIsNull(int index) const {
    if (!validIndex(index)) return false;
    return sqlite3_column_type(statement_, index) == SQLITE_NULL;
}

int DBResultSet::intForColumn(const std::string& name) const { return intForColumnIndex(columnIndexForName(name)); }
// SQLite keeps only the low 32 bits here, so 4294967297 would read as 1; larger values need the
// 64-bit getters.
int DBResultSet::intForColumnIndex(int index) const {
    return validIndex(index) ? sqlite3_column_int(statement_, index) : 0;
}

int64_t DBResultSet::longForColumn(const std::string& name) const { return longForColumnIndex(columnIndexForName(name)); }
int64_t DBResultSet::longForColumnIndex(int index) const {
    return validIndex(index) ? sqlite3_column_int64(statement_, index) : 0;
}

int64_t DBResultSet::int64ForColumn(const std::string& name) const {
    return int64ForColumnIndex(columnIndexForName(name));
}
int64_t DBResultSet::int64ForColumnIndex(int index) const { return longForColumnIndex(index); }

bool DBResultSet::boolForColumn(const std::string& name) const { return boolForColumnIndex(columnIndexForName(name)); }
bool DBResultSet::boolForColumnIndex(int index) const { return intForColumnIndex(index) != 0; }

double DBResultSet::doubleForColumn(const std::string& name) const {
    return doubleForColumnIndex(columnIndexForName(name));
}
double DBResultSet::doubleForColumnIndex(int index) const {
    return validIndex(index) ? sqlite3_column_double(statement_, index) : 0.0;
}

std::string DBResultSet::stringForColumn(const std::string& name) const {
    return stringForColumnIndex(columnIndexForName(name));
}
// NULL, an empty text and a missing column all read as ""; columnIndexIsNull tells a NULL apart.
std::string DBResultSet::stringForColumnIndex(int index) const {
    if (!validIndex(index) || sqlite3_column_type(statement_, index) == SQLITE_NULL) return "";
    // The text is fetched before its size because fetching may convert the value, and the byte
    // count must describe the converted form. Using the count also keeps zero bytes inside the
    // text.
    const unsigned char* text = sqlite3_column_text(statement_, index);
    const int bytes = sqlite3_column_bytes(statement_, index);
    if (!text || bytes <= 0) return "";
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes));
}

unsigned char* DBResultSet::dataForColumn(const std::string& name, unsigned int& size) const {
    return dataForColumnIndex(columnIndexForName(name), size);
}
unsigned char* DBResultSet::dataForColumnIndex(int index, unsigned int& size) const {
    const unsigned char* blob = dataNoCopyForColumnIndex(index, size);
    if (!blob) return nullptr;
    // size is above 0 here, since the call above returns null for an empty blob. The memory comes
    // from malloc, so it must go back through free and not delete.
    auto* copy = static_cast<unsigned char*>(std::malloc(size));
    if (!copy) {
        size = 0;
        return nullptr;
    }
    std::memcpy(copy, blob, size);
    return copy;
}

const unsigned char* DBResultSet::dataNoCopyForColumn(const std::string& name, unsigned int& size) const {
    return dataNoCopyForColumnIndex(columnIndexForName(name), size);
}
const unsigned char* DBResultSet::dataNoCopyForColumnIndex(int index, unsigned int& size) const {
    // Set first, so every early return leaves the caller with size 0.
    size = 0;
    if (!validIndex(index) || sqlite3_column_type(statement_, index) == SQLITE_NULL) return nullptr;
    const void* blob = sqlite3_column_blob(statement_, index);
    const int bytes = sqlite3_column_bytes(statement_, index);
    if (!blob || bytes <= 0) return nullptr;
    // An empty blob never gets here: it is reported like NULL, as a null pointer with size 0.
    size = static_cast<unsigned int>(bytes);
    return static_cast<const unsigned char*>(blob);
}
