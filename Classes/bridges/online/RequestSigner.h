#pragma once
#include <cstdint>
#include <string>

// The leaderboard service's request signature: HMAC-SHA256 with the user's
// secret over "METHOD\nTARGET\nTS\nNONCE\nhex(sha256(body))", sent as
//   Authorization: RH-HMAC user=<userId>, ts=<unix seconds>, nonce=<hex>, sig=<hex>
// TARGET is the path with its query exactly as it goes on the wire.
class RequestSigner {
public:
    static std::string sha256Hex(const std::string& bytes);
    static std::string hmacSha256Hex(const std::string& key, const std::string& message);
    // The text that is signed.
    static std::string canonical(const std::string& method, const std::string& target, std::int64_t ts,
                                 const std::string& nonce, const std::string& body);
    // The whole Authorization header value.
    static std::string authorization(const std::string& userId, const std::string& secret, const std::string& method,
                                     const std::string& target, const std::string& body, std::int64_t ts,
                                     const std::string& nonce);
    // `bytes` random bytes from the system's generator as lower-case hex; "" when it fails.
    static std::string randomHex(std::size_t bytes);
};
