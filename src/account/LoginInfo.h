// The signed-in session as it is kept in memory (UserInfo.loginInfo) and, encrypted,
// in the session file.
#pragma once

#include <string>

#include "platform/json.h"

namespace Zelvo::Project::Scripts::Auth_Scene {

struct LoginInfo {
    std::string userName;
    std::string password;
    bool autoLogin = false;
    std::string authToken;  // the user's own access token (secret)
};
EXPO_RECORD(LoginInfo, userName, password, autoLogin, authToken)

}  // namespace Zelvo::Project::Scripts::Auth_Scene
