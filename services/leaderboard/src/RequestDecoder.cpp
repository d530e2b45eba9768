/*
 * Checks what a client sends and converts it into plain structs, reporting a refusal as message
 * text and success as an empty string. JSON bodies go through parseObject and then the typed
 * readers, which stop at the first failure; the Authorization header is split by hand and its
 * fields are checked after the last one is read. No state is kept between calls. An output struct
 * may be partly filled when a message comes back, so its values count only after an empty result.
 */
#include "RequestDecoder.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <charconv>

namespace leaderboard {
namespace {

// The iterative parser keeps its state on the heap, so a deeply nested body cannot exhaust the
// call stack. Encoding validation makes invalid UTF-8 inside strings a parse error.
bool parseObject(std::string_view body, rapidjson::Document& doc, std::string& error) {
    // ParseInsitu would change the caller's bytes; a copy keeps the body intact for signing.
    doc.Parse<rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag>(body.data(), body.size());
    if (doc.HasParseError()) {
        error = std::string("malformed JSON: ") + rapidjson::GetParseError_En(doc.GetParseError());
        return false;
    }
    if (!doc.IsObject()) {
        error = "the body must be a JSON object";
        return false;
    }
    return true;
}

// Accepts only JSON integers that fit 64 bits: 5.0, 1e3 and "5" are all refused as not whole
// numbers. Both bounds are inclusive, and out already holds the value when the range test fails.
bool readInt(const rapidjson::Document& doc, const char* key, int64_t low, int64_t high, int64_t& out,
             std::string& error) {
    auto it = doc.FindMember(key);
    if (it == doc.MemberEnd()) {
        error = std::string("missing \"") + key + "\"";
        return false;
    }
    if (!it->value.IsInt64()) {
        error = std::string("\"") + key + "\" must be a whole number";
        return false;
    }
    out = it->value.GetInt64();
    if (out < low || out > high) {
        error = std::string("\"") + key + "\" is out of range";
        return false;
    }
    return true;
}

bool readString(const rapidjson::Document& doc, const char* key, std::string& out, std::string& error) {
    auto it = doc.FindMember(key);
    if (it == doc.MemberEnd() || !it->value.IsString()) {
        error = std::string("\"") + key + "\" must be a string";
        return false;
    }
    out.assign(it->value.GetString(), it->value.GetStringLength());
    return true;
}

// Uppercase digits are refused. Empty text passes, so callers test the length as well.
bool isHex(std::string_view text) {
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

bool parseDecimal(std::string_view text, int64_t& out) {
    // Eighteen digits reach at most 999999999999999999, below the int64 limit of
    // 9223372036854775807, so the conversion cannot overflow. Signs are refused, while leading
    // zeros pass: "007" gives 7.
    if (text.empty() || text.size() > 18) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

} // namespace

// Decodes one code point per turn. For the bytes C3 A9, the lead gives 3 and the second byte 0x29,
// so cp becomes 3 * 64 + 41 = 233, U+00E9. Lead bytes C0, C1 and F5 upwards match no branch, as
// they cannot begin valid UTF-8.
std::string RequestDecoder::checkName(std::string_view name) {
    int codePoints = 0;
    size_t i = 0;
    while (i < name.size()) {
        const auto b0 = static_cast<unsigned char>(name[i]);
        uint32_t cp = 0;
        size_t length = 0;
        if (b0 < 0x80) {
            cp = b0;
            length = 1;
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
            cp = b0 & 0x1F;
            length = 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            cp = b0 & 0x0F;
            length = 3;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            cp = b0 & 0x07;
            length = 4;
        } else {
            return "the name is not valid UTF-8";
        }
        // A sequence cut off by the end of the name has to be caught before its continuation bytes
        // are read.
        if (i + length > name.size()) return "the name is not valid UTF-8";
        for (size_t k = 1; k < length; ++k) {
            const auto b = static_cast<unsigned char>(name[i + k]);
            if ((b & 0xC0) != 0x80) return "the name is not valid UTF-8";
            cp = (cp << 6) | (b & 0x3F);
        }
        // Overlong three- and four-byte forms, surrogates and code points past U+10FFFF.
        if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            return "the name is not valid UTF-8";
        }
        // Tested on the decoded value, because U+0080 to U+009F arrive as two bytes.
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F)) return "the name holds a control character";
        i += length;
        // The limit counts code points, not bytes: 25 four-byte characters make 100 bytes and
        // still pass.
        if (++codePoints > kMaxNameCodePoints) return "the name is longer than 25 characters";
    }
    if (codePoints == 0) return "the name is empty";
    return {};
}

std::string RequestDecoder::decodeSignUp(std::string_view body, SignUpRequest& out) {
    rapidjson::Document doc;
    std::string error;
    if (!parseObject(body, doc, error)) return error;
    if (!readString(doc, "deviceId", out.deviceId, error) || !readString(doc, "name", out.name, error) ||
        !readInt(doc, "score", 0, kMaxScore, out.score, error)) {
        return error;
    }
    if (out.deviceId.empty() || out.deviceId.size() > 128) return "\"deviceId\" must be 1 to 128 characters";
    for (char c : out.deviceId) {
        // Space is refused too. Bytes from 0x80 up fail whether char is signed (negative, below
        // 0x21) or unsigned (above 0x7E).
        if (c < 0x21 || c > 0x7E) return "\"deviceId\" must be printable ASCII";
    }
    return checkName(out.name);
}

// The two numbers are checked for range one by one and are not compared with each other.
std::string RequestDecoder::decodeScore(std::string_view body, ScoreRequest& out) {
    rapidjson::Document doc;
    std::string error;
    if (!parseObject(body, doc, error)) return error;
    if (!readString(doc, "submissionId", out.submissionId, error) ||
        !readInt(doc, "gained", 0, kMaxScore, out.gained, error) ||
        !readInt(doc, "total", 0, kMaxScore, out.total, error)) {
        return error;
    }
    auto first = doc.FindMember("first");
    if (first == doc.MemberEnd() || !first->value.IsBool()) return "\"first\" must be true or false";
    out.first = first->value.GetBool();
    if (out.submissionId.empty() || out.submissionId.size() > 64) return "\"submissionId\" must be 1 to 64 characters";
    for (char c : out.submissionId) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
                        c == '_' || c == '.' || c == ':';
        if (!ok) return "\"submissionId\" may hold only letters, digits and - _ . :";
    }
    return {};
}

std::string RequestDecoder::decodeAuthorization(std::string_view header, SignedHeader& out) {
    constexpr std::string_view scheme = "RH-HMAC ";
    // substr shortens its count to the text, so a header shorter than the scheme just compares
    // unequal.
    if (header.substr(0, scheme.size()) != scheme) return "the request is not signed";
    std::string_view rest = header.substr(scheme.size());
    bool haveUser = false, haveTs = false, haveNonce = false, haveSig = false;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string_view part = trim(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        // Only the first "=" splits the pair; later ones stay in the value. An empty part between
        // two commas has none and is refused.
        const size_t eq = part.find('=');
        if (eq == std::string_view::npos) return "malformed Authorization header";
        const std::string_view key = part.substr(0, eq);
        const std::string_view value = part.substr(eq + 1);
        // Points at the flag of the key just read, so one test below refuses a repeated key of any
        // kind. Unknown keys never get that far.
        bool* seen = nullptr;
        if (key == "user") {
            seen = &haveUser;
            out.userId = std::string(value);
        } else if (key == "ts") {
            seen = &haveTs;
            if (!parseDecimal(value, out.timestamp)) return "malformed Authorization timestamp";
        } else if (key == "nonce") {
            seen = &haveNonce;
            out.nonce = std::string(value);
        } else if (key == "sig") {
            seen = &haveSig;
            out.signature = std::string(value);
        } else {
            return "malformed Authorization header";
        }
        if (*seen) return "malformed Authorization header";
        *seen = true;
    }
    if (!haveUser || !haveTs || !haveNonce || !haveSig) return "malformed Authorization header";
    // These checks run after the loop because the pairs may come in any order. Hex holds no
    // newline, so the nonce cannot add a line to signingText.
    if (out.userId.size() != 32 || !isHex(out.userId)) return "malformed Authorization user";
    if (out.nonce.size() < 16 || out.nonce.size() > 64 || !isHex(out.nonce)) return "malformed Authorization nonce";
    if (out.signature.size() != 64 || !isHex(out.signature)) return "malformed Authorization signature";
    return {};
}

// On an error out keeps its old value. The fallback is used as given, without a range check.
std::string RequestDecoder::decodeCount(std::string_view text, int low, int high, int fallback, int& out) {
    if (text.empty()) {
        out = fallback;
        return {};
    }
    int64_t value = 0;
    if (!parseDecimal(text, value) || value < low || value > high) {
        return "the count must be a whole number from " + std::to_string(low) + " to " + std::to_string(high);
    }
    out = static_cast<int>(value);
    return {};
}

// The signer has to build the same bytes, so order and newlines matter. The timestamp is written
// from its parsed number: a header with ts=007 is signed as 7.
std::string RequestDecoder::signingText(std::string_view method, std::string_view target, const SignedHeader& header,
                                        std::string_view bodySha256Hex) {
    std::string text;
    // The extra 32 bytes cover four newlines and a timestamp of at most 20 characters.
    text.reserve(method.size() + target.size() + header.nonce.size() + bodySha256Hex.size() + 32);
    text.append(method).append("\n").append(target).append("\n").append(std::to_string(header.timestamp));
    text.append("\n").append(header.nonce).append("\n").append(bodySha256Hex);
    return text;
}

} // namespace leaderboard
