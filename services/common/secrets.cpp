/*
 * Draws random tokens and numeric codes from OpenSSL, hashes text with SHA-256, compares strings
 * in constant time and decodes Base64. The functions share no state, so they can be called in any
 * order. Both generators draw through FillRandom, which throws std::runtime_error when no random
 * bytes can be had, whereas Base64Decode signals bad input by returning an empty string.
 */
#include "common/secrets.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>
#include <vector>

namespace Expo::Services {
namespace {

void FillRandom(unsigned char* out, std::size_t size) {
    if (RAND_bytes(out, static_cast<int>(size)) != 1) {
        throw std::runtime_error("the system random source failed");
    }
}

}  // namespace

// Turns three bytes into four 6-bit characters; one or two left-over bytes give two or three
// characters. The default 32 bytes make ten full groups (40 characters) plus two left-over bytes
// (3 characters), and the reserve formula agrees: (32 * 4 + 2) / 3 = 43.
std::string RandomToken(std::size_t bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::vector<unsigned char> raw(bytes);
    FillRandom(raw.data(), raw.size());
    std::string out;
    out.reserve((bytes * 4 + 2) / 3);
    std::size_t i = 0;
    for (; i + 3 <= raw.size(); i += 3) {
        unsigned v = (raw[i] << 16) | (raw[i + 1] << 8) | raw[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    std::size_t rest = raw.size() - i;
    if (rest == 1) {
        unsigned v = raw[i] << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
    } else if (rest == 2) {
        unsigned v = (raw[i] << 16) | (raw[i + 1] << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
    }
    return out;
}

// Draws one byte per attempt: 137 gives '7', while 253 is thrown away and drawn again. Zero digits
// give an empty string.
std::string RandomDigits(int digits) {
    std::string out;
    out.reserve(static_cast<std::size_t>(digits));
    while (static_cast<int>(out.size()) < digits) {
        unsigned char byte = 0;
        FillRandom(&byte, 1);
        // Rejection keeps every digit equally likely (250 = 25 * 10).
        if (byte < 250) {
            out += static_cast<char>('0' + byte % 10);
        }
    }
    return out;
}

std::string Sha256Hex(std::string_view text) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * SHA256_DIGEST_LENGTH);
    for (unsigned char b : digest) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

// Unequal lengths return at once; for equal lengths the time taken does not depend on where the
// contents differ.
bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string Base64Decode(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    if (text.size() % 4 != 0) {
        return {};
    }
    // EVP_DecodeBlock tolerates surrounding whitespace, so the alphabet is checked first to refuse
    // it.
    for (char c : text) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                  c == '/' || c == '=';
        if (!ok) {
            return {};
        }
    }
    // Four characters decode to at most three bytes. "TQ==" gives n = 3 here, and the two padding
    // marks reduce the size to 1, leaving "M".
    std::vector<unsigned char> out(text.size() / 4 * 3 + 1);
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
    if (n < 0) {
        return {};
    }
    std::size_t size = static_cast<std::size_t>(n);
    // EVP_DecodeBlock counts the padding as zero bytes; drop them.
    if (text.back() == '=') {
        --size;
        if (text[text.size() - 2] == '=') {
            --size;
        }
    }
    return std::string(reinterpret_cast<const char*>(out.data()), size);
}

}  // namespace Expo::Services
