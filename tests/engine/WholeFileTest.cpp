#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "TempDir.h"
#include "engine/io/FileUtils.h"
#include "engine/io/WholeFile.h"

using engine::WholeFile;

namespace {
std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    // Directory iteration has no set order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

TEST(WholeFile, WritesTheWholeFileAndLeavesNoTemporaryBehind) {
    TempDir dir;
    const std::string path = dir.file("a.json");
    ASSERT_TRUE(WholeFile::write(path, "first"));
    ASSERT_TRUE(WholeFile::write(path, "second, longer"));
    EXPECT_EQ(*engine::FileUtils::readFile(path), "second, longer");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"a.json"});
}

TEST(WholeFile, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    TempDir dir;
    const std::string path = dir.file("a.json");
    ASSERT_TRUE(WholeFile::write(path, "kept"));
    std::string error;
    // The parent folder doesn't exist, so this write fails for root as well.
    EXPECT_FALSE(WholeFile::write(dir.file("missing/a.json"), "lost", &error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    // A folder the process may not write into (root may write anywhere).
    if (::geteuid() != 0) {
        // With 0500 the folder can be listed and entered, but no entry can be created in it. Write
        // permission is given back afterwards, as deleting the folder's contents needs it too.
        ASSERT_EQ(::chmod(dir.path().c_str(), 0500), 0);
        EXPECT_FALSE(WholeFile::write(path, "lost", &error));
        ::chmod(dir.path().c_str(), 0700);
    }
    EXPECT_EQ(*engine::FileUtils::readFile(path), "kept");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"a.json"});
}

// Damaged files set aside one after the other (within the same second, too) are
// all kept, each under a name of its own.
TEST(WholeFile, DamagedFilesSetAsideOneAfterTheOtherAreAllKept) {
    TempDir dir;
    const std::string path = dir.file("s.json");
    std::vector<std::string> asides;
    for (const char* damage : {"{\"coins\": 1", "{\"coins\": 2", "{\"coins\": 3"}) {
        // The unnamed stream closes at the end of this statement, so the bytes are in the file
        // before it is set aside.
        std::ofstream(path) << damage;
        const std::string aside = WholeFile::setAside(path, "corrupt");
        ASSERT_FALSE(aside.empty());
        EXPECT_TRUE(aside.starts_with(path + ".corrupt-")) << aside;
        EXPECT_FALSE(engine::FileUtils::fileExists(path));
        EXPECT_EQ(*engine::FileUtils::readFile(aside), damage);
        asides.push_back(aside);
    }
    // Read again once all three exist: a reused name would have overwritten an earlier file. Index
    // 0 must still hold coins 1.
    for (std::size_t i = 0; i < asides.size(); ++i)
        EXPECT_EQ(*engine::FileUtils::readFile(asides[i]), "{\"coins\": " + std::to_string(i + 1));
    std::string error;
    // The last round moved the file away, so there is nothing to set aside: the name comes back
    // empty and the error is filled.
    EXPECT_EQ(WholeFile::setAside(path, "corrupt", &error), "");
    EXPECT_FALSE(error.empty());
}

// Two processes writing the same file at once (two copies of a tool, or a copy
// of the game the folder lock did not stop) never put a half-written file in
// place: every read finds one whole version.
TEST(WholeFile, TwoWritersAtOnceNeverLeaveATornFile) {
    TempDir dir;
    const std::string path = dir.file("s.json");
    // Big enough that a write takes several system calls' worth of time.
    const std::string versions[2] = {std::string(256 * 1024, 'a'), std::string(256 * 1024, 'b')};
    ASSERT_TRUE(WholeFile::write(path, versions[0]));
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = ::fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            for (int i = 0; i < 150; ++i) WholeFile::write(path, versions[w]);
            ::_exit(0);
        }
    }
    int torn = 0, reads = 0;
    for (;;) {
        int alive = 0;
        for (pid_t writer : writers) alive += ::waitpid(writer, nullptr, WNOHANG) == 0;
        auto text = engine::FileUtils::readFile(path);
        ++reads;
        if (!text || (*text != versions[0] && *text != versions[1])) ++torn;
        if (alive == 0) break;
    }
    for (pid_t writer : writers) ::waitpid(writer, nullptr, 0);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"s.json"});
}

TEST(WholeFile, LeftoversOfAKilledWriteAreRemovedAndNothingElse) {
    TempDir dir;
    const std::string path = dir.path() + "/settings.json";
    ASSERT_TRUE(WholeFile::write(path, "{}"));
    // What a write killed before its rename leaves, beside files that only look alike.
    for (const char* name : {"settings.json.a1B2c3", "settings.json.ZZZZZZ", "settings.json.broken-1700000000",
                             "settings.json.abc", "settings.json.abcdefg", "settings.json.ab-cd!", "other.json.a1B2c3"}) {
        std::ofstream(dir.path() + "/" + name) << "x";
    }
    EXPECT_EQ(WholeFile::removeLeftovers(path), 2);
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"other.json.a1B2c3", "settings.json", "settings.json.ab-cd!",
                                                              "settings.json.abc", "settings.json.abcdefg",
                                                              "settings.json.broken-1700000000"}));
}
