/*
 * Converts text between the game's UTF-8 and Java's UTF-16 in both directions. newString and
 * toUtf8 deal with the JNI objects and leave the character work to utf8ToUtf16 and utf16ToUtf8,
 * which need no virtual machine.
 */
#include "JniStrings.h"

#include "engine/ui/Utf8.h"

namespace {

void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        // Splits a character above U+FFFF into a surrogate pair. U+1F600 leaves 0xF600, whose
        // upper bits 0x3D give 0xD83D and whose low ten bits 0x200 give 0xDE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

} // namespace

std::u16string JniStrings::utf8ToUtf16(const std::string& utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    // The engine's decoder, so the host sees a name exactly as a label shows it.
    for (std::size_t i = 0; i < utf8.size();) appendUtf16(out, engine::utf8::next(utf8, i));
    return out;
}

std::string JniStrings::utf16ToUtf8(const char16_t* text, std::size_t length) {
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Reverses that split: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // extra step of i skips the low half just used.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = engine::utf8::kReplacement;  // a lone surrogate
        }
        engine::utf8::append(out, c);
    }
    return out;
}

jstring JniStrings::newString(JNIEnv* env, const std::string& utf8) {
    std::u16string utf16 = utf8ToUtf16(utf8);
    static_assert(sizeof(jchar) == sizeof(char16_t));
    // The length is passed explicitly, so a zero character inside the text does not end it.
    jstring text = env->NewString(reinterpret_cast<const jchar*>(utf16.data()), static_cast<jsize>(utf16.size()));
    if (!text && env->ExceptionCheck()) env->ExceptionClear();
    return text;
}

std::optional<std::string> JniStrings::toUtf8(JNIEnv* env, jstring text) {
    if (!text) return std::nullopt;
    jsize length = env->GetStringLength(text);
    const jchar* chars = env->GetStringChars(text, nullptr);
    if (!chars) {
        if (env->ExceptionCheck()) env->ExceptionClear();
        return std::string();
    }
    // The characters are not zero-terminated, hence the separate length, and they must be copied
    // out before the release.
    std::string out = utf16ToUtf8(reinterpret_cast<const char16_t*>(chars), static_cast<std::size_t>(length));
    env->ReleaseStringChars(text, chars);
    return out;
}

std::string JniStrings::toUtf8OrEmpty(JNIEnv* env, jstring text) { return toUtf8(env, text).value_or(std::string()); }
