/*
 * Checks the UTF-8 helpers on raw bytes: decode and length run over one shared table of
 * well-formed and broken input, while encode, truncate and dropLast get a few strings each. Bytes
 * outside ASCII are written as hex escapes, so the tests don't depend on the encoding of the
 * source. Lengths and limits count code points, not bytes.
 */
#include <gtest/gtest.h>

#include "engine/ui/Utf8.h"

using namespace engine;

namespace {
using CodePoints = std::vector<std::uint32_t>;
constexpr std::uint32_t R = utf8::kReplacement;
} // namespace

// Every malformed form decodes to U+FFFD, one per broken sequence, and the
// bytes after it are read afresh.
TEST(Utf8Test, DecodesStrictly) {
    struct Case {
        const char* what;
        std::string bytes;
        CodePoints expected;
    } cases[] = {
        {"ASCII", "Dusty", {'D', 'u', 's', 't', 'y'}},
        {"two, three and four bytes", "\xC3\xAB\xE2\x82\xAC\xF0\x9F\x9A\x9A", {0xEB, 0x20AC, 0x1F69A}},
        {"the last code point", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
        {"overlong '/' in two bytes", "\xC0\xAFx", {R, 'x'}},
        {"overlong '/' in three bytes", "\xE0\x80\xAFx", {R, 'x'}},
        {"overlong U+FFFF in four bytes", "\xF0\x8F\xBF\xBF", {R}},
        {"an encoded high surrogate", "\xED\xA0\x80", {R}},
        {"an encoded low surrogate", "a\xED\xBF\xBF", {'a', R}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {R}},
        {"a lead byte no text holds", "\xF8\x88\x80\x80\x80", {R, R, R, R, R}},
        {"a stray continuation byte", "\x80x", {R, 'x'}},
        {"a sequence cut by ASCII", "\xE2\x82(", {R, '('}},
        {"a sequence cut by the end", "a\xF0\x9F\x9A", {'a', R}},
        {"bytes 0xFE 0xFF", "\xFE\xFF", {R, R}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8::decode(c.bytes), c.expected) << c.what;
        // length has to agree with decode on broken input too: 'a' and a truck cut after three
        // bytes are 4 bytes but count as 2.
        EXPECT_EQ(utf8::length(c.bytes), c.expected.size()) << c.what;
    }
}

TEST(Utf8Test, EncodesOnlyValidCodePoints) {
    // The literal is split because a hex escape takes in the hex digits after it, so an 'a' right
    // behind \x9A would become part of the escape.
    EXPECT_EQ(utf8::encode({0x1F69A, 'a'}), "\xF0\x9F\x9A\x9A" "a");
    EXPECT_EQ(utf8::encode({0xD800, 0x110000}), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf8Test, TruncatesByCodePointsNeverInsideASequence) {
    const std::string truck = "\xF0\x9F\x9A\x9A";
    // Two trucks are 8 of the 10 bytes; a cut by bytes would split the first one.
    EXPECT_EQ(utf8::truncate(truck + truck + "ab", 2), truck + truck);
    EXPECT_EQ(utf8::truncate("Zo\xC3\xAB", 3), "Zo\xC3\xAB");
    EXPECT_EQ(utf8::truncate("Zo\xC3\xAB", 10), "Zo\xC3\xAB");
    EXPECT_EQ(utf8::truncate("Zo\xC3\xAB", 0), "");
    // Malformed bytes before the cut come out as U+FFFD, so the result is valid.
    EXPECT_EQ(utf8::truncate("\xC0\xAF" "abc", 2), "\xEF\xBF\xBD" "a");
    EXPECT_EQ(utf8::dropLast("a" + truck), "a");
}
