// The session cipher: format, padding, wrong keys and settings, nothing secret in the log.
#include <gtest/gtest.h>

#include <string>

#include "account/DataSecurity.h"
#include "platform/crypto.h"
#include "platform/log.h"

using namespace Zelvo::Project::Scripts::Auth_Scene;
using namespace Expo::Platform;

namespace {

// Thirty-two characters, the key length AES-256 needs. The refusal cases below derive a
// 33-character key from it by appending one letter.
const std::string kKey = "0123456789abcdefghijklmnopqrstuv";
// Sixteen digits, one AES block. Both the length and the digits matter: the cipher refuses a
// shorter vector and a 16-character one with letters in it.
const std::string kIv = "1234567890123456";
const std::string kCleared = R"({"userName":"","password":"","autoLogin":false,"authToken":""})";

// The vector is set by a static call, so it outlives a single cipher object. Some tests replace
// it, and the destructor puts kIv back even when an ASSERT ends the test early.
struct CipherFixture : ::testing::Test {
    CipherFixture() { DataSecurity::SetInitialisationVector(kIv); }
    ~CipherFixture() override { DataSecurity::SetInitialisationVector(kIv); }
    DataSecurity cipher;
};

}  // namespace

TEST_F(CipherFixture, ClearedRecordGivesTheKnownSixtyFourBytes) {
    // 62 bytes need 2 bytes of padding to fill four 16-byte blocks, which gives the 64 bytes
    // compared below.
    ASSERT_EQ(kCleared.size(), 62u);
    auto sealed = cipher.Encrypt(kCleared, kKey);
    ASSERT_TRUE(sealed.has_value());
    // Computed independently with the standard AES-256-CBC tool and the same key and vector.
    EXPECT_EQ(Crypto::Base64Encode(*sealed),
              "+H6scuLLPHHsXaHPrY1j/zXOEtMqXp7tyBBsR4MSwSb6fLIRNMGUdt7FTEAdYIFXuE4zQA7GEskmrrTVbnR+JA==");
    EXPECT_EQ(cipher.Decrypt(*sealed, kKey), kCleared);
}

TEST_F(CipherFixture, PaddingAddsOneToSixteenBytes) {
    // The lengths sit on both sides of a block edge: 15 bytes seal to 16, but 16 bytes seal to 32,
    // because padding is added even when the text already fills its blocks.
    for (std::size_t length : {0u, 1u, 15u, 16u, 17u, 32u, 62u}) {
        const std::string text(length, 'x');
        auto sealed = cipher.Encrypt(text, kKey);
        ASSERT_TRUE(sealed.has_value()) << length;
        EXPECT_EQ(sealed->size() % 16, 0u) << length;
        EXPECT_GE(sealed->size(), length + 1) << length;
        EXPECT_LE(sealed->size(), length + 16) << length;
        EXPECT_EQ(cipher.Decrypt(*sealed, kKey), text) << length;
    }
}

TEST_F(CipherFixture, NonAsciiTextRoundTrips) {
    const std::string text = R"({"userName":"zoë.müller@exämple.org"})";
    auto sealed = cipher.Encrypt(text, kKey);
    ASSERT_TRUE(sealed.has_value());
    EXPECT_EQ(cipher.Decrypt(*sealed, kKey), text);
}

TEST_F(CipherFixture, LeadingByteOrderMarkIsDropped) {
    // The three bytes are the UTF-8 byte order mark. The brace ends the last hex escape because it
    // is no hex digit.
    auto sealed = cipher.Encrypt("\xEF\xBB\xBF{}", kKey);
    ASSERT_TRUE(sealed.has_value());
    EXPECT_EQ(cipher.Decrypt(*sealed, kKey), "{}");
}

TEST_F(CipherFixture, UnreadableDataGivesEmptyTextAndALoggedError) {
    auto sealed = cipher.Encrypt(kCleared, kKey);
    ASSERT_TRUE(sealed.has_value());
    // 40 bytes are two and a half blocks, so this case fails on length alone, while the other
    // non-empty ones keep all 64 bytes.
    Bytes truncated(sealed->begin(), sealed->begin() + 40);
    Bytes damaged = *sealed;
    damaged.back() ^= 0x5a;
    // Also 32 characters, so it passes the length check and the failure has to come from the
    // decryption itself.
    const std::string otherKey = "vutsrqponmlkjihgfedcba9876543210";
    struct Case {
        const char* what;
        Bytes soup;
        std::string key;
    };
    for (const Case& c : {Case{"other key", *sealed, otherKey}, Case{"truncated", truncated, kKey},
                          Case{"damaged", damaged, kKey}, Case{"empty", Bytes{}, kKey}}) {
        // A fresh capture for each case, so that an error logged by an earlier one cannot satisfy
        // the check.
        LogCapture log;
        EXPECT_EQ(cipher.Decrypt(c.soup, c.key), "") << c.what;
        EXPECT_TRUE(log.Contains("Error: ")) << c.what;
        EXPECT_FALSE(log.Contains(kKey)) << c.what;
        EXPECT_FALSE(log.Contains(otherKey)) << c.what;
    }
}

TEST_F(CipherFixture, AnotherVectorCannotReadTheFile) {
    auto sealed = cipher.Encrypt(kCleared, kKey);
    ASSERT_TRUE(sealed.has_value());
    DataSecurity::SetInitialisationVector("6543210987654321");
    // CBC with another vector garbles only the first block, so the text must not come back.
    EXPECT_NE(cipher.Decrypt(*sealed, kKey), kCleared);
}

TEST_F(CipherFixture, UnusableSettingsAreRefusedWithoutShowingThem) {
    struct Case {
        const char* what;
        std::string key;
        std::string iv;
    };
    // "short-secret-key" has 16 characters, a valid AES-128 length, and is still refused.
    // "12345678abcdefgh" has the right length, so its letters are what rules it out.
    for (const Case& c :
         {Case{"short key", "short-secret-key", kIv}, Case{"long key", kKey + "x", kIv},
          Case{"empty vector", kKey, ""}, Case{"vector with letters", kKey, "12345678abcdefgh"},
          Case{"short vector", kKey, "123456"}}) {
        DataSecurity::SetInitialisationVector(c.iv);
        LogCapture log;
        EXPECT_FALSE(cipher.Encrypt(kCleared, c.key).has_value()) << c.what;
        // 64 bytes are whole blocks, so the length of the data gives no reason to refuse.
        EXPECT_EQ(cipher.Decrypt(Bytes(64, 1), c.key), "") << c.what;
        EXPECT_TRUE(log.Contains("Error: ")) << c.what;
        EXPECT_FALSE(log.Contains(c.key)) << c.what;
        // An empty string is contained in any text, so searching the log for it would prove
        // nothing.
        if (!c.iv.empty()) {
            EXPECT_FALSE(log.Contains(c.iv)) << c.what;
        }
    }
}
