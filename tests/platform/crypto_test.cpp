/*
 * Checks AES-256-CBC and Base64 first against published vectors and then at their edges. The fixed
 * vectors matter because a round trip alone would still pass if both directions shared the same
 * mistake. The round trips cover what the vectors leave out: lengths around a block boundary and
 * the full range of byte values. Failures are expected as a Result that holds an error text, so a
 * test asserts Ok before it dereferences a value it goes on to use.
 */
#include "platform/crypto.h"

#include <gtest/gtest.h>

namespace {

using namespace Expo::Platform;
using namespace Expo::Platform::Crypto;

// Takes two digits at a time, so "603d" gives 0x60, 0x3d. The bound i + 1 < size drops an odd last
// digit instead of reading half a pair, and holds for empty text, where size() - 1 would wrap. A
// pair that does not start with a hex digit makes std::stoi throw, which for the constants below
// would happen before main.
Bytes Hex(std::string_view hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return out;
}

// NIST SP 800-38A, F.2.5 (CBC-AES256.Encrypt) and F.2.6 (CBC-AES256.Decrypt).
const Bytes kNistKey = Hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
const Bytes kNistIv = Hex("000102030405060708090a0b0c0d0e0f");
// Four different blocks of 16 bytes, 64 in total. A chaining mistake would leave the first block
// right and show from the second one on.
const Bytes kNistPlain =
    Hex("6bc1bee22e409f96e93d7e117393172a"
        "ae2d8a571e03ac9c9eb76fac45af8e51"
        "30c81c46a35ce411e5fbc1191a0a52ef"
        "f69f2445df4f9b17ad2b417be66c3710");
const Bytes kNistCipher =
    Hex("f58c4c04d6e5f1ba779eabfb5f7bfbd6"
        "9cfc4e967edb808d679f777bc6702c7d"
        "39f23369a9d9bacfa530e26304231461"
        "b2eb05e2c39be9fcda6c19078c6a9d1b");

TEST(Aes256Cbc, NistEncryptVector) {
    // The vector has no padding block, and 64 bytes fill whole blocks, so padding has to be off
    // for an exact comparison.
    Result<Bytes> raw = Aes256CbcEncrypt(kNistPlain, kNistKey, kNistIv, Padding::None);
    ASSERT_TRUE(raw.Ok()) << raw.Error();
    EXPECT_EQ(*raw, kNistCipher);

    // With padding the same blocks come first, then one whole block of padding.
    Result<Bytes> padded = Aes256CbcEncrypt(kNistPlain, kNistKey, kNistIv);
    ASSERT_TRUE(padded.Ok());
    // Must stop the test on a mismatch: std::equal below reads 64 bytes from padded and would run
    // past the end of a shorter result. The expected size is 64 + 16 = 80.
    ASSERT_EQ(padded->size(), kNistCipher.size() + 16);
    EXPECT_TRUE(std::equal(kNistCipher.begin(), kNistCipher.end(), padded->begin()));
}

TEST(Aes256Cbc, NistDecryptVector) {
    // Padding has to be off here too. The last plaintext byte is 0x10, which would read as a
    // padding length of 16, and the bytes before it do not match that.
    Result<Bytes> plain = Aes256CbcDecrypt(kNistCipher, kNistKey, kNistIv, Padding::None);
    ASSERT_TRUE(plain.Ok()) << plain.Error();
    EXPECT_EQ(*plain, kNistPlain);
}

TEST(Aes256Cbc, Pkcs7RoundTripAtBlockEdges) {
    const std::string key = "0123456789abcdefghijklmnopqrstuv";  // 32 ASCII characters
    const std::string iv = "1234567890123456";                   // 16 digits
    struct Case {
        std::size_t length;
        std::size_t cipherLength;
    };
    // PKCS#7 adds 16 - length % 16 bytes, so there is at least one to remove. Length 15 gets 1
    // byte and stays at 16, length 16 gets a whole block and grows to 32, and 62 gets 2 for 64.
    for (Case c : {Case{0, 16}, Case{15, 16}, Case{16, 32}, Case{17, 32}, Case{62, 64}}) {
        std::string text(c.length, 'a');
        for (std::size_t i = 0; i < text.size(); ++i) {
            // The letters cycle with a period of 26, not 16, so neighbouring blocks differ and a
            // swapped or repeated block shows in the final comparison.
            text[i] = static_cast<char>('a' + i % 26);
        }
        Result<Bytes> cipher = Aes256CbcEncrypt(AsBytes(text), AsBytes(key), AsBytes(iv));
        ASSERT_TRUE(cipher.Ok()) << cipher.Error();
        EXPECT_EQ(cipher->size(), c.cipherLength) << c.length;

        // The padding bytes all carry the padding length.
        Result<Bytes> raw = Aes256CbcDecrypt(*cipher, AsBytes(key), AsBytes(iv), Padding::None);
        ASSERT_TRUE(raw.Ok());
        // For length 17 this is 32 - 17 = 15, and bytes 17 to 31 must each hold 15.
        const std::uint8_t pad = static_cast<std::uint8_t>(c.cipherLength - c.length);
        for (std::size_t i = c.length; i < raw->size(); ++i) {
            EXPECT_EQ((*raw)[i], pad) << c.length;
        }

        Result<Bytes> back = Aes256CbcDecrypt(*cipher, AsBytes(key), AsBytes(iv));
        ASSERT_TRUE(back.Ok()) << back.Error();
        EXPECT_EQ(AsText(*back), text);
    }
}

TEST(Aes256Cbc, BadParametersAndDamagedDataAreErrors) {
    const std::string key = "0123456789abcdefghijklmnopqrstuv";
    const std::string iv = "1234567890123456";
    const std::string secretText = "{\"authToken\":\"tok\"}";
    Result<Bytes> cipher = Aes256CbcEncrypt(AsBytes(secretText), AsBytes(key), AsBytes(iv));
    ASSERT_TRUE(cipher.Ok());

    struct Case {
        const char* name;
        Result<Bytes> result;
    };
    // The 19 characters of text encrypt to 32 bytes, so dropping one leaves 31, which is no whole
    // number of blocks.
    Bytes truncated(cipher->begin(), cipher->end() - 1);
    Bytes lastBlockOnlyDamaged = *cipher;
    // Changing one ciphertext byte scrambles its whole block on decryption, including the 13
    // padding bytes. Key, iv and text are fixed, so the outcome is the same on each run.
    lastBlockOnlyDamaged.back() ^= 0x5A;
    Case cases[] = {
        {"key_of_31", Aes256CbcEncrypt(AsBytes("x"), AsBytes(key.substr(1)), AsBytes(iv))},
        {"key_of_33", Aes256CbcEncrypt(AsBytes("x"), AsBytes(key + "!"), AsBytes(iv))},
        {"empty_key", Aes256CbcDecrypt(*cipher, AsBytes(""), AsBytes(iv))},
        {"iv_of_15", Aes256CbcEncrypt(AsBytes("x"), AsBytes(key), AsBytes(iv.substr(1)))},
        {"unpadded_partial_block", Aes256CbcEncrypt(AsBytes("x"), AsBytes(key), AsBytes(iv), Padding::None)},
        {"wrong_key", Aes256CbcDecrypt(*cipher, AsBytes("vutsrqponmlkjihgfedcba9876543210"), AsBytes(iv))},
        {"truncated", Aes256CbcDecrypt(truncated, AsBytes(key), AsBytes(iv))},
        {"empty", Aes256CbcDecrypt(Bytes{}, AsBytes(key), AsBytes(iv))},
        {"damaged_padding", Aes256CbcDecrypt(lastBlockOnlyDamaged, AsBytes(key), AsBytes(iv))},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.result.Ok()) << c.name;
        EXPECT_FALSE(c.result.Error().empty()) << c.name;
        // An error may end up in a log, so it must not quote the key or the token value. The
        // second search is for the bare letters "tok", so even the word "token" in a message would
        // fail it.
        EXPECT_EQ(c.result.Error().find(key), std::string::npos) << c.name;
        EXPECT_EQ(c.result.Error().find("tok"), std::string::npos) << c.name;
    }
}

TEST(Base64, Rfc4648Vectors) {
    // Lengths 0 to 6 meet each remainder of a division by 3 twice or more: remainder 1 ends in
    // "==", remainder 2 in "=", and 0 has no padding.
    const std::pair<const char*, const char*> vectors[] = {{"", ""},
                                                           {"f", "Zg=="},
                                                           {"fo", "Zm8="},
                                                           {"foo", "Zm9v"},
                                                           {"foob", "Zm9vYg=="},
                                                           {"fooba", "Zm9vYmE="},
                                                           {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(Base64Encode(AsBytes(plain)), encoded);
        Result<Bytes> decoded = Base64Decode(encoded);
        ASSERT_TRUE(decoded.Ok()) << encoded << ": " << decoded.Error();
        EXPECT_EQ(AsText(*decoded), plain);
    }
}

TEST(Base64, AllByteValuesRoundTripWithTheStandardAlphabet) {
    Bytes all(256);
    for (int i = 0; i < 256; ++i) {
        all[i] = static_cast<std::uint8_t>(i);
    }
    const std::string text = Base64Encode(all);
    // These are digits 62 and 63 of the standard alphabet; the URL-safe one has '-' and '_' in
    // their place.
    EXPECT_NE(text.find('+'), std::string::npos);
    EXPECT_NE(text.find('/'), std::string::npos);
    EXPECT_EQ(*Base64Decode(text), all);
    // Basic credentials with an empty password keep the colon.
    EXPECT_EQ(Base64Encode(AsBytes("app-user:")), "YXBwLXVzZXI6");
}

TEST(Base64, InvalidInputIsAnError) {
    // Besides wrong lengths, stray characters and misplaced padding, the list has texts whose
    // unused bits are not zero. In "Zh==" the 'h' is 33, binary 100001, and its low four bits
    // belong to no byte; the valid "Zg==" has 32 there. "Zm9=" fails in the same way with its low
    // two bits.
    const char* invalid[] = {"Zg",   "Zg=",  "Zg===",    "Z===", "====", "Zm9v\n",   "Zm 9",       "Zh==",
                             "Zm9=", "Zm=v", "Zg==Zg==", "-_8=", "Zm9",  "Zm9v====", "\xC3\xA9Zg="};
    for (const char* text : invalid) {
        Result<Bytes> decoded = Base64Decode(text);
        EXPECT_FALSE(decoded.Ok()) << "'" << text << "'";
    }
}

}  // namespace
