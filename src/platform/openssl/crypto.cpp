/*
 * Encrypts and decrypts AES-256 in CBC mode through OpenSSL's EVP interface, and converts bytes to
 * and from padded Base64. Both cipher directions go through Run, which checks all sizes before it
 * touches OpenSSL and returns problems as a Failure. The Base64 decoder looks characters up in a
 * table built at compile time from the encoder's own alphabet, so the two directions cannot drift
 * apart.
 */
#include "platform/crypto.h"

#include <openssl/evp.h>

#include <array>
#include <memory>

namespace Expo::Platform::Crypto {
namespace {

// Lets the smart pointer free the context on every return path of Run, including the failures.
struct CtxDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter>;

// OpenSSL receives the key and vector as bare pointers without lengths, so a short buffer would be
// read past its end if these checks were skipped.
Result<void> CheckParameters(ByteView key, ByteView iv, std::size_t dataSize, Padding padding, bool decrypt) {
    if (key.size() != kAes256KeySize) {
        return Failure{"AES-256 needs a 32-byte key, got " + std::to_string(key.size()) + " bytes"};
    }
    if (iv.size() != kAesBlockSize) {
        return Failure{"AES-CBC needs a 16-byte initialisation vector, got " + std::to_string(iv.size()) +
                       " bytes"};
    }
    // Padded encryption takes any length: 20 bytes grow to 32. Unpadded data and all ciphertext
    // must already be whole blocks, so 20 bytes fail there.
    if ((padding == Padding::None || decrypt) && dataSize % kAesBlockSize != 0) {
        return Failure{"data of " + std::to_string(dataSize) + " bytes is not a whole number of AES blocks"};
    }
    // Zero passes the block test above, yet PKCS#7 ciphertext is never empty: even an empty
    // plaintext gains a full block of padding.
    if (decrypt && padding == Padding::Pkcs7 && dataSize == 0) {
        return Failure{"empty ciphertext"};
    }
    return {};
}

Result<Bytes> Run(bool encrypt, ByteView input, ByteView key, ByteView iv, Padding padding) {
    if (Result<void> ok = CheckParameters(key, iv, input.size(), padding, !encrypt); !ok) {
        return Failure{ok.Error()};
    }
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx ||
        EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) !=
            1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), padding == Padding::Pkcs7 ? 1 : 0) != 1) {
        return Failure{"the cipher could not be set up"};
    }
    // One spare block leaves room for padding, which adds 1 to 16 bytes: 16 bytes of plaintext
    // become 32.
    Bytes out(input.size() + kAesBlockSize);
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, input.data(), static_cast<int>(input.size())) !=
        1) {
        return Failure{encrypt ? "encryption failed" : "decryption failed"};
    }
    int last = 0;
    // Continues where the update stopped. It writes the padded last block when encrypting, and
    // checks and strips the padding when decrypting.
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1) {
        if (encrypt) {
            return Failure{"encryption failed"};
        }
        return Failure{"decryption failed: wrong key or damaged data (padding check failed)"};
    }
    // Cuts the spare room off. Decrypting one padded block that holds 5 bytes gives written 0 and
    // last 5, so 5 bytes remain.
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Characters outside the alphabet keep -1, which is how the decoder recognises them; '=' and
// whitespace are among them.
constexpr std::array<std::int8_t, 256> MakeDecodeTable() {
    std::array<std::int8_t, 256> table{};
    for (auto& v : table) {
        v = -1;
    }
    for (int i = 0; i < 64; ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    }
    return table;
}
constexpr auto kDecode = MakeDecodeTable();

}  // namespace

Result<Bytes> Aes256CbcEncrypt(ByteView plaintext, ByteView key, ByteView iv, Padding padding) {
    return Run(true, plaintext, key, iv, padding);
}

Result<Bytes> Aes256CbcDecrypt(ByteView ciphertext, ByteView key, ByteView iv, Padding padding) {
    return Run(false, ciphertext, key, iv, padding);
}

// Packs three bytes into 24 bits and emits four 6-bit characters: "Man" is 0x4D616E, giving the
// indexes 19, 22, 5, 46 and the text "TWFu".
std::string Base64Encode(ByteView bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        // A single byte fills one character and two bits of the next: "M" (0x4D) gives the indexes
        // 19 and 16, so "TQ==".
        const std::uint32_t n = bytes[i] << 16;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

Result<Bytes> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) {
        return Failure{"invalid Base64: length is not a multiple of 4"};
    }
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        // Padding counts only in the last group; an earlier '=' goes through the table and is
        // rejected.
        const bool lastQuad = i + 4 == text.size();
        int pad = 0;
        if (lastQuad) {
            pad = text[i + 3] == '=' ? (text[i + 2] == '=' ? 2 : 1) : 0;
        }
        std::uint32_t n = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            if (k >= 4 - pad) {
                n <<= 6;  // a padding position
                continue;
            }
            const std::int8_t v = kDecode[static_cast<unsigned char>(c)];
            if (v < 0) {
                return Failure{"invalid Base64: unexpected character at position " + std::to_string(i + k)};
            }
            n = (n << 6) | static_cast<std::uint32_t>(v);
        }
        // Rejects leftover bits that encode nothing, so each byte sequence has one accepted
        // spelling. "TQ==" gives 0x4D0000 and passes; "TR==" gives 0x4D1000 and fails, though both
        // would decode to the same byte.
        if ((pad == 1 && (n & 0xFF) != 0) || (pad == 2 && (n & 0xFFFF) != 0)) {
            return Failure{"invalid Base64: non-zero bits before the padding"};
        }
        out.push_back(static_cast<std::uint8_t>(n >> 16));
        if (pad < 2) {
            out.push_back(static_cast<std::uint8_t>(n >> 8));
        }
        if (pad < 1) {
            out.push_back(static_cast<std::uint8_t>(n));
        }
    }
    return out;
}

}  // namespace Expo::Platform::Crypto
