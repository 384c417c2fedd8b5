// AES-256 in CBC mode and Base64 (RFC 4648, standard alphabet, padded).
//
// Keys and initialisation vectors are raw bytes: the session cipher's 32 ASCII
// characters and 16 digits are used as their ASCII bytes (AsBytes). Every
// failure is a Result; messages never contain key, vector or data bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace Expo::Platform::Crypto {

using ByteView = std::span<const std::uint8_t>;

constexpr std::size_t kAes256KeySize = 32;
constexpr std::size_t kAesBlockSize = 16;

enum class Padding { Pkcs7, None };

// The bytes of a text, without copying.
inline ByteView AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
// The bytes as a text (unchanged bytes, no decoding).
inline std::string AsText(ByteView bytes) {
    return {bytes.begin(), bytes.end()};
}

// Encrypts with a 32-byte key and a 16-byte vector. With Pkcs7 the result is 1 to 16 bytes
// longer than the input; with None the input must be a whole number of blocks.
Result<Bytes> Aes256CbcEncrypt(ByteView plaintext, ByteView key, ByteView iv,
                               Padding padding = Padding::Pkcs7);

// The inverse. A wrong key, vector or damaged data shows as a padding failure (with Pkcs7).
Result<Bytes> Aes256CbcDecrypt(ByteView ciphertext, ByteView key, ByteView iv,
                               Padding padding = Padding::Pkcs7);

std::string Base64Encode(ByteView bytes);           // Standard alphabet with '=' padding.
Result<Bytes> Base64Decode(std::string_view text);  // Strict: no whitespace, exact padding, zero spare bits.

}  // namespace Expo::Platform::Crypto
