/*
 * Wraps OpenSSL's digest, HMAC and random calls and returns their bytes as lowercase hex text, so
 * that results can be stored, sent and compared as strings.
 */
#include "Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <vector>

namespace leaderboard {
namespace {
// Each byte gives two digits, high half first: 0x3f becomes "3f".
std::string toHex(const unsigned char* data, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string out(size * 2, '0');
    for (size_t i = 0; i < size; ++i) {
        out[2 * i] = digits[data[i] >> 4];
        out[2 * i + 1] = digits[data[i] & 15];
    }
    return out;
}
} // namespace

std::string Crypto::sha256Hex(std::string_view data) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
    return toHex(digest, sizeof digest);
}

// SHA-256 gives 32 bytes, so the result is 64 characters; it is empty when OpenSSL reports a
// failure.
std::string Crypto::hmacSha256Hex(std::string_view key, std::string_view data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest, &size)) {
        return {};
    }
    return toHex(digest, size);
}

std::string Crypto::randomHex(size_t bytes) {
    std::vector<unsigned char> buffer(bytes);
    if (RAND_bytes(buffer.data(), static_cast<int>(bytes)) != 1) return {};
    return toHex(buffer.data(), bytes);
}

// The lengths are compared openly, so only the content is hidden from timing; CRYPTO_memcmp needs
// equal sizes.
bool Crypto::equalConstantTime(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace leaderboard
