#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The one UTF-8 reader of the game: labels, edit boxes and the text that
// crosses to and from the host all decode with it, so a name reads the same
// everywhere. It is strict: overlong forms, encoded surrogates and values past
// U+10FFFF are malformed, and each malformed sequence (the lead byte with the
// continuation bytes that follow it, or a stray byte) becomes one U+FFFD.
namespace engine::utf8 {

constexpr std::uint32_t kReplacement = 0xFFFD;

// The code point starting at byte `i` of `text`; moves `i` past it. Needs i < size.
std::uint32_t next(const std::string& text, std::size_t& i);
// Appends the UTF-8 form of `cp`; a surrogate or a value past U+10FFFF goes as U+FFFD.
void append(std::string& out, std::uint32_t cp);

// Code points of UTF-8 text.
std::vector<std::uint32_t> decode(const std::string& text);
std::string encode(const std::vector<std::uint32_t>& codePoints);
std::size_t length(const std::string& text);
// The first `count` code points, as valid UTF-8: a cut never splits a
// sequence, and malformed bytes before it come back as U+FFFD.
std::string truncate(const std::string& text, std::size_t count);
// Without its last code point.
std::string dropLast(const std::string& text);

} // namespace engine::utf8
