#pragma once
// Turns the outside bytes of a request (bodies, the Authorization header, query numbers,
// names in paths) into checked values. Nothing here touches a store, so every rule about
// what a client may send is in one place (and one fuzz target).
#include <cstdint>
#include <string>
#include <string_view>

namespace leaderboard {

struct SignUpRequest {
    std::string deviceId;
    std::string name;
    int64_t score = 0;
};

struct ScoreRequest {
    std::string submissionId;
    int64_t gained = 0;
    int64_t total = 0;
    bool first = false;
};

struct SignedHeader {
    std::string userId;
    int64_t timestamp = 0;
    std::string nonce;
    std::string signature;
};

class RequestDecoder {
public:
    static constexpr int kMaxNameCodePoints = 25;
    // Scores are the game's 32-bit experience totals.
    static constexpr int64_t kMaxScore = 2147483647;

    // Each returns an empty string on success, otherwise the message for the 400 answer.
    static std::string decodeSignUp(std::string_view body, SignUpRequest& out);
    static std::string decodeScore(std::string_view body, ScoreRequest& out);
    static std::string decodeAuthorization(std::string_view header, SignedHeader& out);
    // A decimal count in [low, high]; an absent parameter (empty text) gives `fallback`.
    static std::string decodeCount(std::string_view text, int low, int high, int fallback, int& out);
    // Strict UTF-8 (no overlong forms, no surrogates), 1 to 25 code points, no control characters.
    static std::string checkName(std::string_view name);
    // The canonical spelling of a signed request's first line: METHOD\nPATH\nts\nnonce\nhex(sha256(body)).
    static std::string signingText(std::string_view method, std::string_view target, const SignedHeader& header,
                                   std::string_view bodySha256Hex);
};

} // namespace leaderboard
