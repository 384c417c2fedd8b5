// The stored session file: LoginInfo as compact JSON, UTF-8, encrypted with the
// session cipher, nothing else in the file. Writes replace the whole file
// atomically, so a crash never leaves half a session behind.
#pragma once

#include <optional>
#include <string>

#include "account/DataSecurity.h"
#include "account/LoginInfo.h"

namespace Zelvo::Project::Scripts::Auth_Scene::SessionFile {

// Encrypts and writes the record; false (logged) when it cannot, and the file is left as it was.
bool Write(const LoginInfo& info, const DataSecurity& cipher, const std::string& key);

// None when there is no file. A file that cannot be decrypted, or whose text is not
// a JSON object, reads as an empty record: no stored session.
std::optional<LoginInfo> Read(const DataSecurity& cipher, const std::string& key);

}  // namespace Zelvo::Project::Scripts::Auth_Scene::SessionFile
