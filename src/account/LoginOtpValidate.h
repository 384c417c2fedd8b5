// Validates the typed one-time password, for sign-in or (while the registration
// flow is active) for registration: "otp_code" as typed, "token" of the last OTP
// answer of that flow, "fcm_token" (empty until the push service has answered).
// One pair of callbacks is held.
#pragma once

#include "app/BackendRequest.h"
#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Auth_Scene::SignUp {
class SignUpInfo;
}

namespace Zelvo::Project::Scripts::Auth_Scene::SignIn {

class LoginOtpInfo;

class LoginOtpValidate : public Expo::Platform::Component {
public:
    void GetLoginOtpValidate(Core::Callback onSuccessCallback, Core::Callback onFailCallback);

protected:
    void Awake() override;
    void Start() override;

private:
    Expo::Platform::Task LoginOtpValidateCo();
    Expo::Platform::Task RegistrationOtpValidateCo();

    Core::Callback _onSuccess;
    Core::Callback _onFail;
    Expo::Platform::Ref<LoginOtpInfo> _loginOtpInfo;
    Expo::Platform::Ref<SignUp::SignUpInfo> _signUpInfo;
};

}  // namespace Zelvo::Project::Scripts::Auth_Scene::SignIn
