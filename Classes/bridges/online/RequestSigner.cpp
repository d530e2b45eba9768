/*
 * Builds the Authorization header value for a request to the leaderboard service. authorization()
 * has canonical() join the request's parts and the body's hash into one text, signs it with the
 * user's secret and puts the hex signature in the header. Nothing is kept between calls, and the
 * helpers that call OpenSSL return an empty string when it fails.
 */
#include "bridges/online/RequestSigner.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <vector>

namespace {

std::string hex(const unsigned char* data, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        // High four bits first: 0xAF gives "a" and then "f", so each byte takes exactly two
        // characters.
        out += digits[data[i] >> 4];
        out += digits[data[i] & 0x0F];
    }
    return out;
}

} // namespace

std::string RequestSigner::sha256Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1) return "";
    return hex(digest, size);
}

std::string RequestSigner::hmacSha256Hex(const std::string& key, const std::string& message) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &size))
        return "";
    return hex(digest, size);
}

std::string RequestSigner::canonical(const std::string& method, const std::string& target, std::int64_t ts,
                                     const std::string& nonce, const std::string& body) {
    return method + "\n" + target + "\n" + std::to_string(ts) + "\n" + nonce + "\n" + sha256Hex(body);
}

std::string RequestSigner::authorization(const std::string& userId, const std::string& secret,
                                         const std::string& method, const std::string& target,
                                         const std::string& body, std::int64_t ts, const std::string& nonce) {
    // The ts and nonce signed here must be the ones written into the header below, since the
    // receiver can rebuild the signed text only from what it is sent.
    const std::string sig = hmacSha256Hex(secret, canonical(method, target, ts, nonce, body));
    return "RH-HMAC user=" + userId + ", ts=" + std::to_string(ts) + ", nonce=" + nonce + ", sig=" + sig;
}

std::string RequestSigner::randomHex(std::size_t bytes) {
    std::vector<unsigned char> data(bytes);
    if (RAND_bytes(data.data(), static_cast<int>(data.size())) != 1) return "";
    return hex(data.data(), data.size());
}
