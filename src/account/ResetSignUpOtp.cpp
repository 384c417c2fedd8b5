/*
 * Requests another registration code by posting the token of the last kept answer, then keeps the
 * new answer in the same SignUpInfo. Resends therefore build on each other: each one sends the
 * token that the previous answer left there.
 */
#include "account/ResetSignUpOtp.h"

#include "account/JwtTokenData.h"
#include "account/LoggedCallbacks.h"
#include "account/SignUpInfo.h"
#include "app/AllUrls.h"

namespace Zelvo::Project::Scripts::Auth_Scene::SignUp {

using namespace Expo::Platform;
using namespace Zelvo::Project::Scripts::Core;

void ResetSignUpOtp::Awake() {
    _signUpInfo = GetComponent<SignUpInfo>();
}

void ResetSignUpOtp::Start() {
    _jwtTokenData = Zelvo::Assets::Project::Scripts::Auth_Scene::JwtTokenData::Instance();
}

void ResetSignUpOtp::ResendUserOtp(Callback onSuccessCallback, Callback onFailCallback) {
    _onSuccess = std::move(onSuccessCallback);
    _onFail = std::move(onFailCallback);
    StartCoroutine(ResendUserOtpCo());
}

Task ResetSignUpOtp::ResendUserOtpCo() {
    // The token is copied before the request is built; without a SignUpInfo an empty token is
    // sent.
    const std::string token = _signUpInfo ? _signUpInfo->registrationResponse.data.token : std::string();
    // The store step refers to the _signUpInfo field itself, so this component must outlive the
    // request.
    return RunBackendCall<RegistrationResponse>({
        .request = BackendRequest::Post(AllUrls::RegistrationResendOtp)
                       .ServiceToken()
                       .XRequestedWith()
                       .Form({{"token", token}}),
        .store = KeepRegistrationResponse(_signUpInfo),
        .callbacks = LoggedHeld(_onSuccess, _onFail, "Otp Send successful", "something wrong"),
        .onTransportFailure = FailureBookkeeping::ErrorResponseFromBody,
    });
}

}  // namespace Zelvo::Project::Scripts::Auth_Scene::SignUp
