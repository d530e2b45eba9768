// The leaderboard service's request decoding: the first byte picks what the rest is (a
// sign-up body, a score body, an Authorization header, a name from a path, a count from a
// query), and whatever is accepted must keep the rules the service relies on afterwards.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "RequestDecoder.h"

using leaderboard::RequestDecoder;

namespace {
bool hex(const std::string& s) { return s.find_first_not_of("0123456789abcdef") == std::string::npos; }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 5) {
    case 0: {
        leaderboard::SignUpRequest r;
        if (RequestDecoder::decodeSignUp(text, r).empty()) {
            if (!RequestDecoder::checkName(r.name).empty()) std::abort();
            if (r.score < 0 || r.score > RequestDecoder::kMaxScore || r.deviceId.empty() || r.deviceId.size() > 128) std::abort();
        }
        break;
    }
    case 1: {
        leaderboard::ScoreRequest r;
        if (RequestDecoder::decodeScore(text, r).empty()) {
            if (r.gained < 0 || r.total < 0 || r.total > RequestDecoder::kMaxScore) std::abort();
            if (r.submissionId.empty() || r.submissionId.size() > 64) std::abort();
            if (r.submissionId.find_first_of(" \n\r\t\"'\\/") != std::string::npos) std::abort();
        }
        break;
    }
    case 2: {
        leaderboard::SignedHeader h;
        if (RequestDecoder::decodeAuthorization(text, h).empty()) {
            if (h.userId.size() != 32 || !hex(h.userId) || h.signature.size() != 64 || !hex(h.signature)) std::abort();
            if (h.nonce.size() < 16 || h.nonce.size() > 64 || !hex(h.nonce) || h.timestamp < 0) std::abort();
            const std::string a = RequestDecoder::signingText("POST", "/v1/scores", h, std::string(64, '0'));
            if (a != RequestDecoder::signingText("POST", "/v1/scores", h, std::string(64, '0'))) std::abort();
        }
        break;
    }
    case 3: {
        if (RequestDecoder::checkName(text).empty()) {
            // An accepted name holds no byte below 0x20 and no DEL, and is 1 to 100 bytes.
            for (char c : text) {
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
            }
            if (text.empty() || text.size() > 100) std::abort();
        }
        break;
    }
    default: {
        int out = -1;
        if (RequestDecoder::decodeCount(text, 1, 100, 10, out).empty() && (out < 1 || out > 100)) std::abort();
        break;
    }
    }
    return 0;
}
