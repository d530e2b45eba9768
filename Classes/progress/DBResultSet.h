#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct sqlite3_stmt;
class DBUtil;

// A forward-only cursor over one prepared statement. Column names are kept in
// lower case, so rows are read by lower-case names whatever the query's aliases.
// Whoever receives a cursor owns it and deletes it (which finalizes the statement)
// before the connection is closed.
class DBResultSet {
public:
    static DBResultSet* create(DBUtil* owner, sqlite3_stmt* statement);
    virtual ~DBResultSet();
    DBResultSet(const DBResultSet&) = delete;
    DBResultSet& operator=(const DBResultSet&) = delete;

    // Steps to the next row; false once the rows are done (the statement is then
    // finalized) or on an error.
    bool next();
    bool hasAnotherRow() const;
    // Finalizes the statement through the owner; a second call does nothing.
    void close();
    bool isClosed() const { return statement_ == nullptr; }

    int columnCount() const;
    // Exact comparison: callers pass lower-case names. -1 (and a log line) when absent.
    int columnIndexForName(const std::string& name) const;
    std::string columnNameForIndex(int index) const;

    bool columnIsNull(const std::string& name) const;
    bool columnIndexIsNull(int index) const;
    int intForColumn(const std::string& name) const;
    int intForColumnIndex(int index) const;
    int64_t longForColumn(const std::string& name) const;
    int64_t longForColumnIndex(int index) const;
    int64_t int64ForColumn(const std::string& name) const;
    int64_t int64ForColumnIndex(int index) const;
    bool boolForColumn(const std::string& name) const;
    bool boolForColumnIndex(int index) const;
    double doubleForColumn(const std::string& name) const;
    double doubleForColumnIndex(int index) const;
    std::string stringForColumn(const std::string& name) const;
    std::string stringForColumnIndex(int index) const;
    // A copy of the blob made with malloc; the caller frees it. Null with size 0
    // when the value is NULL or the column does not exist.
    unsigned char* dataForColumn(const std::string& name, unsigned int& size) const;
    unsigned char* dataForColumnIndex(int index, unsigned int& size) const;
    // The blob in place, valid until the next step or close.
    const unsigned char* dataNoCopyForColumn(const std::string& name, unsigned int& size) const;
    const unsigned char* dataNoCopyForColumnIndex(int index, unsigned int& size) const;

private:
    DBResultSet(DBUtil* owner, sqlite3_stmt* statement);
    bool validIndex(int index) const;

    std::vector<std::string> columnNames_;
    DBUtil* owner_;
    sqlite3_stmt* statement_;
    int lastResult_ = 0;
};
