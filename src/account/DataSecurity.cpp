/*
 * Turns session text into AES-256-CBC bytes and back, with a key given on each call and one vector
 * shared by the whole process. Both directions check key and vector before they reach the cipher,
 * and both turn a failure into a log line and an empty result. The vector starts out empty and so
 * fails the check, which means SetInitialisationVector has to run before the first Encrypt or
 * Decrypt.
 */
#include "account/DataSecurity.h"

#include <algorithm>

#include "platform/crypto.h"
#include "platform/log.h"

namespace Zelvo::Project::Scripts::Auth_Scene {

namespace Crypto = Expo::Platform::Crypto;
using Expo::Platform::Bytes;
namespace Log = Expo::Platform::Log;

namespace {

// Length is tested first, then each character: "0123456789012345" passes, while the same text
// without its last digit fails.
bool IsVector(std::string_view iv) {
    return iv.size() == Crypto::kAesBlockSize &&
           std::all_of(iv.begin(), iv.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Accepts space (0x20) to tilde (0x7e). A byte of 0x80 or more fails whether char is signed or
// not: it is either negative or above the upper bound.
bool IsKey(std::string_view key) {
    return key.size() == Crypto::kAes256KeySize &&
           std::all_of(key.begin(), key.end(), [](char c) { return c > 0x1f && c < 0x7f; });
}

// Says which setting is wrong without showing it.
std::optional<std::string> CheckSettings(std::string_view key, std::string_view iv) {
    if (!IsKey(key)) {
        return "the session key must be 32 ASCII characters";
    }
    if (!IsVector(iv)) {
        return "the session vector must be 16 ASCII digits";
    }
    return std::nullopt;
}

}  // namespace

// The function-local static is built on first use, so it exists however early the setter is
// called.
std::string& DataSecurity::Vector() {
    static std::string iv;
    return iv;
}

void DataSecurity::SetInitialisationVector(std::string iv) {
    Vector() = std::move(iv);
}

bool DataSecurity::HasInitialisationVector() {
    return IsVector(Vector());
}

std::optional<Bytes> DataSecurity::Encrypt(const std::string& original, const std::string& key) const {
    if (auto wrong = CheckSettings(key, Vector())) {
        Log::Error("Error: " + *wrong);
        return std::nullopt;
    }
    auto sealed =
        Crypto::Aes256CbcEncrypt(Crypto::AsBytes(original), Crypto::AsBytes(key), Crypto::AsBytes(Vector()));
    if (!sealed) {
        Log::Error("Error: " + sealed.Error());
        return std::nullopt;
    }
    return std::move(sealed).Value();
}

std::string DataSecurity::Decrypt(const Bytes& soup, const std::string& key) const {
    if (auto wrong = CheckSettings(key, Vector())) {
        Log::Error("Error: " + *wrong);
        return {};
    }
    auto opened = Crypto::Aes256CbcDecrypt(soup, Crypto::AsBytes(key), Crypto::AsBytes(Vector()));
    if (!opened) {
        Log::Error("Error: " + opened.Error());
        return {};
    }
    std::string text = Crypto::AsText(*opened);
    // The mark is three bytes in UTF-8, so a five-byte text of mark plus "hi" comes back as "hi".
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.erase(0, 3);
    }
    return text;
}

}  // namespace Zelvo::Project::Scripts::Auth_Scene
