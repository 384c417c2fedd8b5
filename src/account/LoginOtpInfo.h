// Keeps the last answer of the sign-in one-time-password request.
#pragma once

#include "account/LoginOtpResponse.h"
#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Auth_Scene::SignIn {

class LoginOtpInfo : public Expo::Platform::Component {
public:
    LoginOtpResponse loginOtpResponse;
};

}  // namespace Zelvo::Project::Scripts::Auth_Scene::SignIn
