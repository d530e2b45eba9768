#pragma once
#include <string>

#include "EngineTest.h"

struct sqlite3;

// A fresh engine and no database singleton: every test starts as a first launch
// with an empty writable directory. By default the repository's published assets
// are used; useMissionList swaps in a fixture mission list.
class DBTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // An asset tree holding the shipped initial database and `fixture` (a file of
    // tests/db/fixtures) as the mission list.
    void useMissionList(const std::string& fixture);
    // An asset tree holding only what the caller writes into it.
    void useAssetDir();
    std::string assetFile(const std::string& name) const { return assets_.file(name); }

    std::string workingDbPath() const { return dataDir.file("ridgehaul.db"); }
    static std::string fixturePath(const std::string& name);
    static std::string publishedAsset(const std::string& name);
    static std::string readFile(const std::string& path);
    static void writeFile(const std::string& path, const std::string& bytes);

private:
    TempDir assets_;
};

// Reads the working file directly through SQLite, apart from DBUtil.
class RawDb {
public:
    explicit RawDb(const std::string& path);
    ~RawDb();
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    bool ok() const { return db_ != nullptr; }
    // First column of the first row as an integer; -1 when there is none.
    long long integer(const std::string& sql) const;
    // First column of the first row as text; "<none>" when there is none.
    std::string text(const std::string& sql) const;
    bool exec(const std::string& sql) const;
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};
