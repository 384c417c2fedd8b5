// The sign-in one-time-password request: by phone ("dial_code", "phone_number")
// or by e-mail ("email"), with the service token. One pair of callbacks is held.
#pragma once

#include "app/BackendRequest.h"
#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Auth_Scene::SignIn {

class LoginOtpInfo;

class Login : public Expo::Platform::Component {
public:
    void LoginOtpRequest(Core::Callback onSuccessCallback, Core::Callback onFailCallback);

protected:
    void Awake() override;

private:
    Expo::Platform::Task LoginOtpRequestCo();

    Core::Callback _onSuccess;
    Core::Callback _onFail;
    Expo::Platform::Ref<LoginOtpInfo> _loginOtpInfo;
};

}  // namespace Zelvo::Project::Scripts::Auth_Scene::SignIn
