// The registration one-time-password request: "phone_number" then "dial_code" by
// phone, or "email", with the service token. One pair of callbacks is held.
#pragma once

#include "app/BackendRequest.h"
#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Auth_Scene::SignUp {

class SignUpInfo;

class SignUpOtp : public Expo::Platform::Component {
public:
    void SendOtp(Core::Callback onSuccessCallback, Core::Callback onFailCallback);

protected:
    void Awake() override;

private:
    Expo::Platform::Task SendOtpCo();

    Core::Callback _onSuccess;
    Core::Callback _onFail;
    Expo::Platform::Ref<SignUpInfo> _signUpInfo;
};

}  // namespace Zelvo::Project::Scripts::Auth_Scene::SignUp
