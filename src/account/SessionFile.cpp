/*
 * Turns the session record into a sealed file and back: Write goes from JSON through the cipher to
 * disk, and Read takes the same steps in reverse. Both must be given the same key.
 */
#include "account/SessionFile.h"

#include "app/AllUrls.h"
#include "platform/files.h"
#include "platform/json.h"
#include "platform/log.h"

namespace Zelvo::Project::Scripts::Auth_Scene::SessionFile {

using namespace Expo::Platform;
using Core::AllUrls;

bool Write(const LoginInfo& info, const DataSecurity& cipher, const std::string& key) {
    std::optional<Bytes> sealed = cipher.Encrypt(Json::ToJson(info), key);
    if (!sealed) {
        return false;  // the cipher has logged why
    }
    if (Result<void> written = Files::WriteAllBytes(AllUrls::LoginInfoDataDestination, *sealed); !written) {
        Log::Error("Error: " + written.Error());
        return false;
    }
    return true;
}

std::optional<LoginInfo> Read(const DataSecurity& cipher, const std::string& key) {
    if (!Files::Exists(AllUrls::LoginInfoDataDestination)) {
        return std::nullopt;
    }
    Result<Bytes> bytes = Files::ReadAllBytes(AllUrls::LoginInfoDataDestination);
    if (!bytes) {
        Log::Error("Error: " + bytes.Error());
        // A file that exists but cannot be read gives an empty record, so callers can tell it from
        // a missing file.
        return LoginInfo();
    }
    const std::string text = cipher.Decrypt(*bytes, key);
    LoginInfo info;
    if (text.empty() || !Json::FromJson(text, info)) {
        // A fresh record is returned because a failed parse may have filled part of info.
        return LoginInfo();
    }
    return info;
}

}  // namespace Zelvo::Project::Scripts::Auth_Scene::SessionFile
