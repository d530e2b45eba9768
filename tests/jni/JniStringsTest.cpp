/*
 * Checks the conversion between UTF-8 and the UTF-16 that Java strings use. Valid text has to come
 * back unchanged, and malformed input in either direction has to turn into U+FFFD. The result is
 * also compared with the engine's own decoder, so both read the same bytes alike.
 */
#include <gtest/gtest.h>

#include "JniStrings.h"
#include "engine/ui/Utf8.h"

namespace {

std::string roundTrip(const std::string& utf8) {
    std::u16string utf16 = JniStrings::utf8ToUtf16(utf8);
    // Passes the length explicitly, so a zero character inside the text does not end it; the
    // "a\0b" case depends on this.
    return JniStrings::utf16ToUtf8(utf16.data(), utf16.size());
}

} // namespace

TEST(JniStringsTest, ValidTextSurvivesTheRoundTrip) {
    for (std::string text : {std::string(), std::string("Dusty"), std::string("Zo\xC3\xAB"),
                             std::string("\xE2\x82\xAC 5"), std::string("\xF0\x9F\x9A\x9A truck"),
                             std::string("a\0b", 3)}) {
        EXPECT_EQ(roundTrip(text), text);
    }
}

TEST(JniStringsTest, CharactersOutsideTheBasicPlaneBecomeSurrogatePairs) {
    EXPECT_EQ(JniStrings::utf8ToUtf16("\xF0\x9F\x9A\x9A"), u"\U0001F69A");
    EXPECT_EQ(JniStrings::utf8ToUtf16("\xF0\x9F\x9A\x9A").size(), 2u);
}

TEST(JniStringsTest, MalformedUtf8BecomesReplacementCharacters) {
    struct Case {
        std::string input;
        std::u16string expected;
    };
    // A broken sequence gives one U+FFFD, not one per byte, and the character that broke it is
    // kept: C3 followed by "(" gives U+FFFD and "(".
    for (const Case& c : {Case{"\xFF", u"\uFFFD"}, Case{"a\xC3", u"a\uFFFD"}, Case{"\xC3(", u"\uFFFD("},
                          Case{"\xC0\xAF", u"\uFFFD"},            // overlong '/'
                          Case{"\xED\xA0\x80", u"\uFFFD"},        // an encoded surrogate
                          Case{"\xF4\x90\x80\x80", u"\uFFFD"},    // past U+10FFFF
                          Case{"\x80x", u"\uFFFDx"}}) {
        EXPECT_EQ(JniStrings::utf8ToUtf16(c.input), c.expected);
    }
}

// The host gets a name exactly as the game's labels read it: one decoder for both.
TEST(JniStringsTest, HostTextDecodesAsLabelsDo) {
    for (std::string bytes : {std::string("\xE0\x80\xAFx"), std::string("\xF0\x8F\xBF\xBF"), std::string("a\xED\xBF\xBF"),
                              std::string("\xF8\x88\x80"), std::string("\xE2\x82("), std::string("Zo\xC3\xAB \xF0\x9F\x9A\x9A")}) {
        std::u16string utf16 = JniStrings::utf8ToUtf16(bytes);
        std::u16string expected;
        for (std::uint32_t cp : engine::utf8::decode(bytes)) {
            if (cp < 0x10000) {
                expected += static_cast<char16_t>(cp);
            } else {
                // For U+1F69A the offset is F69A: its upper bits, 3D, give D83D, and its lower ten
                // bits, 29A, give DE9A.
                expected += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
                expected += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
            }
        }
        EXPECT_EQ(utf16, expected);
        EXPECT_EQ(roundTrip(bytes), engine::utf8::encode(engine::utf8::decode(bytes)));
    }
}

TEST(JniStringsTest, LoneSurrogatesFromJavaBecomeReplacementCharacters) {
    std::u16string lone = u"a";
    lone += static_cast<char16_t>(0xD83D);
    lone += u"b";
    lone += static_cast<char16_t>(0xDE9A);
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // escape before it.
    EXPECT_EQ(JniStrings::utf16ToUtf8(lone.data(), lone.size()), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}
