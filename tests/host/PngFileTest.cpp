/*
 * Writes small RGBA images to a temporary directory and reads them back, expecting the same size
 * and bytes, alpha included. Failures must return false and leave a reason in the error string.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "PngFile.h"
#include "TempDir.h"

TEST(PngFile, WritesAndReadsBackTheSamePixels) {
    TempDir dir;
    // 3x2, rows bottom to top: a red/green/blue row under a white/black/half-alpha one.
    std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                                      255, 255, 255, 255, 0, 0, 0, 255, 10, 20, 30, 128};
    std::string error;
    ASSERT_TRUE(PngFile::write(dir.file("shot.png"), 3, 2, rgba, error)) << error;
    int w = 0, h = 0;
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(PngFile::read(dir.file("shot.png"), w, h, back, error)) << error;
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(back, rgba);
}

TEST(PngFile, RefusesBadInputWithAReason) {
    TempDir dir;
    std::string error;
    // A 2x2 image needs 2 * 2 * 4 = 16 bytes and gets 4.
    EXPECT_FALSE(PngFile::write(dir.file("a.png"), 2, 2, std::vector<std::uint8_t>(4), error));
    EXPECT_NE(error.find("does not match 2x2"), std::string::npos);
    // Four bytes are right for 1x1, so only the path can fail.
    EXPECT_FALSE(PngFile::write(dir.path() + "/missing/dir/a.png", 1, 1, std::vector<std::uint8_t>(4), error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);

    std::ofstream(dir.file("text.png")) << "hello";
    int w = 0, h = 0;
    std::vector<std::uint8_t> pixels;
    EXPECT_FALSE(PngFile::read(dir.file("text.png"), w, h, pixels, error));
    EXPECT_NE(error.find("is not a PNG file"), std::string::npos);

    // A real signature and header cut short.
    std::vector<std::uint8_t> rgba(16, 200);
    ASSERT_TRUE(PngFile::write(dir.file("whole.png"), 2, 2, rgba, error));
    std::ifstream whole(dir.file("whole.png"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    // The signature takes 8 bytes and the header chunk 25, so 40 bytes end 7 into the next chunk.
    std::ofstream(dir.file("cut.png"), std::ios::binary) << bytes.substr(0, 40);
    // The text file's message is still in here and would satisfy the last check.
    error.clear();
    EXPECT_FALSE(PngFile::read(dir.file("cut.png"), w, h, pixels, error));
    EXPECT_FALSE(error.empty());
}
