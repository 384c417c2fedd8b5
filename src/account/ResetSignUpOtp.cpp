#include "account/ResetSignUpOtp.h"

#include "account/JwtTokenData.h"
#include "account/SignUpInfo.h"
#include "app/AllUrls.h"
#include "platform/log.h"

namespace Zelvo::Project::Scripts::Auth_Scene::SignUp {

using namespace Expo::Platform;
using namespace Zelvo::Project::Scripts::Core;

void ResetSignUpOtp::Awake() {
    _signUpInfo = GetComponent<SignUpInfo>();
}

void ResetSignUpOtp::Start() {
    _jwtTokenData = Zelvo::Assets::Project::Scripts::Auth_Scene::JwtTokenData::Instance;
}

void ResetSignUpOtp::ResendUserOtp(Callback onSuccessCallback, Callback onFailCallback) {
    _onSuccess = std::move(onSuccessCallback);
    _onFail = std::move(onFailCallback);
    StartCoroutine(ResendUserOtpCo());
}

Task ResetSignUpOtp::ResendUserOtpCo() {
    const std::string token = _signUpInfo ? _signUpInfo->registrationResponse.data.token : std::string();
    return RunBackendCall<RegistrationResponse>({
        .request = BackendRequest::Post(AllUrls::RegistrationResendOtp)
                       .ServiceToken()
                       .XRequestedWith()
                       .Form({{"token", token}}),
        .store =
            [this](RegistrationResponse r) {
                if (_signUpInfo) {
                    _signUpInfo->registrationResponse = std::move(r);
                }
            },
        .callbacks = Callbacks::PerCall(
            [this] {
                Log::Info("Otp Send successful");
                if (_onSuccess) {
                    _onSuccess();
                }
            },
            [this] {
                Log::Info("something wrong");
                if (_onFail) {
                    _onFail();
                }
            }),
        .onTransportFailure = FailureBookkeeping::ErrorResponseFromBody,
    });
}

}  // namespace Zelvo::Project::Scripts::Auth_Scene::SignUp
