#pragma once
#include <jni.h>

#include <optional>
#include <string>

// Text across the boundary. Java strings are UTF-16; the game's are UTF-8.
// We convert ourselves instead of using the "modified UTF-8" calls, which
// mangle characters outside the basic plane (emoji in a player's name) and
// must never be given malformed bytes.
class JniStrings {
public:
    // A new local Java string; malformed UTF-8 becomes U+FFFD. Null on failure.
    static jstring newString(JNIEnv* env, const std::string& utf8);
    // The UTF-8 text of a Java string; nullopt for a null reference.
    static std::optional<std::string> toUtf8(JNIEnv* env, jstring text);
    // As toUtf8, with a null reference read as "".
    static std::string toUtf8OrEmpty(JNIEnv* env, jstring text);

    static std::u16string utf8ToUtf16(const std::string& utf8);
    static std::string utf16ToUtf8(const char16_t* text, std::size_t length);
};
