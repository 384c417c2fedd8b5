// The registration submission: the validated OTP's token, the code, name, age,
// gender, push token and platform. On success the same answer, read as a
// LoginResponse, carries the new user's access token (UserInfo.loginResponse).
// One pair of callbacks is held.
#pragma once

#include "app/BackendRequest.h"
#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Auth_Scene::SignUp {

class SignUpInfo;

class SignUp : public Expo::Platform::Component {
public:
    void RegisterUser(Core::Callback onSuccessCallback, Core::Callback onFailCallBack);

protected:
    void Awake() override;

private:
    Expo::Platform::Task RegisterUserCo();

    Core::Callback _onSuccess;
    Core::Callback _onFail;
    Expo::Platform::Ref<SignUpInfo> _signUpInfo;
};

}  // namespace Zelvo::Project::Scripts::Auth_Scene::SignUp
