/*
 * Checks how FileUtils turns an asset name into a full path and where it puts writable files. A
 * lookup goes through the search paths under the asset root, trying the resolution folders in each
 * before the plain folder, and gives an empty path when nothing fits. Each test works on its own
 * FileUtils and a TempDir.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TempDir.h"
#include "engine/io/FileUtils.h"

using engine::FileUtils;

namespace {
void writeFile(const std::string& path, const std::string& text) {
    // An ofstream does not create folders, and a failed write here would go unnoticed.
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
    EXPECT_EQ(files.fullPathForFilename("b.ccbi"), root.file("published/ccbi/hd/b.ccbi"));
    EXPECT_EQ(*files.getFileData("c.txt"), "c");
    files.setSearchResolutionsOrder({});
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
    // The file does exist one level above the search path, so the empty result means the name was
    // refused, not that nothing was there.
    EXPECT_EQ(files.fullPathForFilename("../secret.txt"), "");
}

// `--assets tree` from the folder holding it: an atlas's page is found beside its
// frame map by handing the map's full path back, which a relative root broke.
TEST(FileUtils, ARelativeAssetRootGivesPathsThatResolveAgain) {
    TempDir root;
    writeFile(root.file("tree/published/hd/ui.json"), "{}");
    // The current directory belongs to the whole process, so it must be put back for later tests,
    // and before the ASSERT below, which can leave the test early.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(root.path());
    FileUtils files;
    files.setAssetRoot("tree");
    files.setSearchPaths({"published"});
    files.setSearchResolutionsOrder({"hd"});
    const std::string found = files.fullPathForFilename("ui.json");
    const std::string again = files.fullPathForFilename(found);
    std::filesystem::current_path(before);
    ASSERT_FALSE(found.empty());
    EXPECT_TRUE(std::filesystem::equivalent(found, root.file("tree/published/hd/ui.json")));
    EXPECT_EQ(again, found);
}

TEST(FileUtils, WritablePathEndsWithASeparatorAndExists) {
    TempDir root;
    FileUtils files;
    // Neither folder exists yet: setting the path has to create both and add the missing
    // separator.
    files.setWritablePath(root.path() + "data/nested");
    EXPECT_EQ(files.getWritablePath(), root.path() + "data/nested/");
    EXPECT_TRUE(std::filesystem::is_directory(files.getWritablePath()));
}
