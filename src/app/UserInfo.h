// Process-wide session records: the stored login, the last login, the profile and
// the error records of failed requests.
//
// Every record exists from the start (empty strings, zeros, false), so a failure
// path may write a single field such as errorMessage.detail before anything was
// parsed. Instance and survival across scene loads work as for AppManager.
#pragma once

#include "account/ErrorResponse.h"
#include "account/LoginInfo.h"
#include "account/LoginResponse.h"
#include "account/UserInfoResponse.h"
#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Auth_Scene {

class UserInfo : public Expo::Platform::Component, public Expo::Platform::Holder<UserInfo> {
public:
    ErrorMessageResponse errorMessage;
    UserInfoResponse userInfoResponse;
    LoginInfo loginInfo;  // holds the user's access token (secret: never log it)
    LoginResponse loginResponse;
    ErrorResponse errorResponse;

protected:
    void Awake() override;
};

}  // namespace Zelvo::Project::Scripts::Auth_Scene
