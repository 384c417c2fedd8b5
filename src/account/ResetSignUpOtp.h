// Asks for a new registration one-time password; the answer's token replaces the
// held one, so the next validation sends it. One pair of callbacks is held.
#pragma once

#include "app/BackendRequest.h"
#include "platform/engine.h"

namespace Zelvo::Assets::Project::Scripts::Auth_Scene {
class JwtTokenData;
}

namespace Zelvo::Project::Scripts::Auth_Scene::SignUp {

class SignUpInfo;

class ResetSignUpOtp : public Expo::Platform::Component {
public:
    void ResendUserOtp(Core::Callback onSuccessCallback, Core::Callback onFailCallback);

protected:
    void Awake() override;
    void Start() override;

private:
    Expo::Platform::Task ResendUserOtpCo();

    Expo::Platform::Ref<SignUpInfo> _signUpInfo;
    Expo::Platform::Ref<Zelvo::Assets::Project::Scripts::Auth_Scene::JwtTokenData> _jwtTokenData;
    Core::Callback _onSuccess;
    Core::Callback _onFail;
};

}  // namespace Zelvo::Project::Scripts::Auth_Scene::SignUp
