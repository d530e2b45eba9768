#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine::utf8 {

// Code points of UTF-8 text; a broken byte becomes U+FFFD.
std::vector<std::uint32_t> decode(const std::string& text);
std::string encode(const std::vector<std::uint32_t>& codePoints);
std::size_t length(const std::string& text);
// The first `count` code points.
std::string truncate(const std::string& text, std::size_t count);
// Without its last code point.
std::string dropLast(const std::string& text);

} // namespace engine::utf8
