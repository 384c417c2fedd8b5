// The cipher of the stored session: AES-256 in CBC mode with PKCS#7 padding.
//
// The key is the 32 ASCII characters of the session key setting, passed by the
// caller; the initialisation vector is the 16 ASCII digits of the session vector
// setting, installed once at start-up. The ciphertext is all there is: no header,
// no vector, no length. Failures are logged as "Error: <reason>" and never carry
// the key, the vector or the data.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace Zelvo::Project::Scripts::Auth_Scene {

class DataSecurity {
public:
    // The UTF-8 bytes of `original`, encrypted; none (logged) when the key or vector is unusable.
    std::optional<Expo::Platform::Bytes> Encrypt(const std::string& original, const std::string& key) const;
    // The plaintext as text (a leading byte-order mark is dropped); "" (logged) when it cannot be decrypted.
    std::string Decrypt(const Expo::Platform::Bytes& soup, const std::string& key) const;

    // The vector setting: 16 ASCII digits (a secret; never logged).
    static void SetInitialisationVector(std::string iv);
    static bool HasInitialisationVector();  // A vector of the right form is installed.

private:
    static std::string& Vector();
};

}  // namespace Zelvo::Project::Scripts::Auth_Scene
