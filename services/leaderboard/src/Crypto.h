#pragma once
// The hashing the service needs, all from OpenSSL's libcrypto.
#include <string>
#include <string_view>

namespace leaderboard {

class Crypto {
public:
    static std::string sha256Hex(std::string_view data);
    static std::string hmacSha256Hex(std::string_view key, std::string_view data);
    // Hex of `bytes` bytes from OpenSSL's generator; empty when it fails.
    static std::string randomHex(size_t bytes);
    // Compares without an early exit, so the time taken says nothing about where they differ.
    static bool equalConstantTime(std::string_view a, std::string_view b);
};

} // namespace leaderboard
