/*
 * Checks how an asset name becomes a full path through the asset root, the search paths and the
 * resolution directories, and how the writable path is prepared. Each test lays out files under
 * its own TempDir and points a fresh FileUtils at it, so no lookup state passes from one test to
 * the next.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TempDir.h"
#include "engine/io/FileUtils.h"

using engine::FileUtils;

namespace {
void writeFile(const std::string& path, const std::string& text) {
    // An ofstream does not create directories; without this the write would fail silently and the
    // lookup under test would get the blame.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}
} // namespace

TEST(FileUtils, ResolutionDirectoryIsTriedFirstInEachSearchPath) {
    TempDir root;
    writeFile(root.file("published/hd/a.png"), "hd");
    writeFile(root.file("published/a.png"), "plain");
    writeFile(root.file("published/ccbi/hd/b.ccbi"), "ccbi-hd");
    writeFile(root.file("published/c.txt"), "c");
    FileUtils files;
    files.setAssetRoot(root.path());
    files.setSearchPaths({"published", "published/ccbi"});
    files.setSearchResolutionsOrder({"hd"});
    EXPECT_EQ(files.fullPathForFilename("a.png"), root.file("published/hd/a.png"));
    // Neither published/hd nor published holds b.ccbi, so the search has to go on to the second
    // path.
    EXPECT_EQ(files.fullPathForFilename("b.ccbi"), root.file("published/ccbi/hd/b.ccbi"));
    EXPECT_EQ(*files.getFileData("c.txt"), "c");
    files.setSearchResolutionsOrder({});
    // The same name now gives another file, so an answer found under the old order must not be
    // reused.
    EXPECT_EQ(files.fullPathForFilename("a.png"), root.file("published/a.png"));
    EXPECT_EQ(files.fullPathForFilename("missing.png"), "");
    EXPECT_FALSE(files.getFileData("missing.png"));
}

TEST(FileUtils, NamesCannotWalkOutOfTheAssetTree) {
    TempDir root;
    writeFile(root.file("secret.txt"), "s");
    writeFile(root.file("published/x.txt"), "x");
    FileUtils files;
    files.setAssetRoot(root.path());
    files.setSearchPaths({"published"});
    // The file does exist one level above the search path, so the empty result is a refusal and
    // not a plain miss.
    EXPECT_EQ(files.fullPathForFilename("../secret.txt"), "");
}

TEST(FileUtils, WritablePathEndsWithASeparatorAndExists) {
    TempDir root;
    FileUtils files;
    files.setWritablePath(root.path() + "data/nested");
    EXPECT_EQ(files.getWritablePath(), root.path() + "data/nested/");
    EXPECT_TRUE(std::filesystem::is_directory(files.getWritablePath()));
}
