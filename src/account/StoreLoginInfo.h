// Writes the session file after every OTP sign-in and every registration, while it
// is active.
#pragma once

#include <optional>

#include "account/DataSecurity.h"
#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Auth_Scene::SignUp {
class SignUpManager;
}

namespace Zelvo::Project::Scripts::Auth_Scene::SignIn {

class SignInManager;

class StoreLoginInfo : public Expo::Platform::Component {
public:
    void StoreLoginInfoInLocal();  // UserInfo.loginInfo, encrypted, replaces the file.

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::optional<DataSecurity> _mSecurityManager;
    Expo::Platform::Ref<SignInManager> _signInManager;
    Expo::Platform::Ref<SignUp::SignUpManager> _signUpManager;
    Expo::Platform::Subscription m_loginSuccess;
    Expo::Platform::Subscription m_signUpSuccess;
};

}  // namespace Zelvo::Project::Scripts::Auth_Scene::SignIn
