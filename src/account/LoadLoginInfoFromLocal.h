// Restores the stored session when "Auth Scene" starts: the file becomes
// UserInfo.loginInfo, and a session marked for automatic sign-in starts it. No file
// leaves loginInfo as it is; an unreadable one means no stored session.
#pragma once

#include <string>

#include "account/DataSecurity.h"
#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Auth_Scene::SignIn {

class AutoLogin;

class LoadLoginInfoFromLocal : public Expo::Platform::Component {
protected:
    void Awake() override;
    void Start() override;

private:
    Expo::Platform::Ref<AutoLogin> m_autoLogin;
    DataSecurity m_securityManager;
    std::string m_securityKey;  // the session key setting (secret)
};

}  // namespace Zelvo::Project::Scripts::Auth_Scene::SignIn
