/*
 * Sends the one-time password the user typed, together with the token from the earlier password
 * request, and stores the answer. GetLoginOtpValidate picks sign-in or registration from the hub's
 * registration flag. Each path supplies its own endpoint, token and store step, and ValidateCo
 * builds the shared request. The earlier answer must already be in LoginOtpInfo or SignUpInfo,
 * since the token is read from there when validation starts.
 */
#include "account/LoginOtpValidate.h"

#include "account/LoggedCallbacks.h"
#include "account/LoginOtpInfo.h"
#include "account/ReferenceManagerAuthScene.h"
#include "account/SignUpInfo.h"
#include "app/AllUrls.h"
#include "app/AppManager.h"
#include "app/SceneSearch.h"
#include "app/UserInfo.h"

namespace Zelvo::Project::Scripts::Auth_Scene::SignIn {

using namespace Expo::Platform;
using namespace Zelvo::Project::Scripts::Core;
using SignUp::RegistrationResponse;
using SignUp::SignUpInfo;

namespace {

// Without an AppManager the result is empty, and the form still carries the fcm_token field.
std::string FcmToken() {
    const AppManager* app = AppManager::Instance();
    return app ? app->fcmToken : std::string();
}

std::string OtpCode() {
    const ReferenceManagerAuthScene* hub = ReferenceManagerAuthScene::Instance();
    return hub ? ReferenceManagerAuthScene::TextOf(hub->otpIf) : std::string();
}

// Sign-in and registration validate alike and differ only in endpoint, token and record.
template <class Record>
Task ValidateCo(const std::string& url, std::string_view token, std::function<void(Record&&)> store,
                Callbacks callbacks) {
    // Both values are read afresh on each validation, so a corrected code is picked up by the next
    // attempt.
    const std::string otp = OtpCode();
    const std::string fcm = FcmToken();
    return RunBackendCall<Record>({
        .request = BackendRequest::Post(url).ServiceToken().XRequestedWith().Form(
            {{"otp_code", otp}, {"token", token}, {"fcm_token", fcm}}),
        .store = std::move(store),
        .callbacks = std::move(callbacks),
        .onTransportFailure = FailureBookkeeping::ErrorResponseFromBody,
    });
}

}  // namespace

void LoginOtpValidate::Awake() {
    _loginOtpInfo = GetComponent<LoginOtpInfo>();
    // The component on this object wins; the scene is searched only when there is none.
    if (!_loginOtpInfo) {
        _loginOtpInfo = FindInScene<LoginOtpInfo>(*this);
    }
}

void LoginOtpValidate::Start() {
    _signUpInfo = FindInScene<SignUpInfo>(*this);
}

void LoginOtpValidate::GetLoginOtpValidate(Callback onSuccessCallback, Callback onFailCallback) {
    // The callbacks are stored before either path starts, because LoggedHeld keeps references to
    // these two fields. A second call before the answer therefore redirects the first answer to
    // the new pair.
    _onSuccess = std::move(onSuccessCallback);
    _onFail = std::move(onFailCallback);
    const ReferenceManagerAuthScene* hub = ReferenceManagerAuthScene::Instance();
    // Searches again in case no SignUpInfo was found in Start.
    if (!_signUpInfo) {
        _signUpInfo = FindInScene<SignUpInfo>(*this);
    }
    // Without a hub the sign-in path is taken. The flag is read on each call, so the same
    // component serves both flows.
    StartCoroutine(hub != nullptr && hub->registration ? RegistrationOtpValidateCo() : LoginOtpValidateCo());
}

Task LoginOtpValidate::LoginOtpValidateCo() {
    // The token is empty when no LoginOtpInfo was found; the request is still sent.
    const std::string token = _loginOtpInfo ? _loginOtpInfo->loginOtpResponse.data.token : std::string();
    return ValidateCo<LoginResponse>(
        AllUrls::LoginOtpValidateUrl, token,
        [](LoginResponse&& r) {
            if (UserInfo* user = UserInfo::Instance()) {
                user->loginResponse = std::move(r);
            }
        },
        LoggedHeld(_onSuccess, _onFail, "Login in success", "Login in failed"));
}

Task LoginOtpValidate::RegistrationOtpValidateCo() {
    // The token is copied out first, since the same SignUpInfo is also handed to the store step
    // for the new answer.
    const std::string token = _signUpInfo ? _signUpInfo->registrationResponse.data.token : std::string();
    return ValidateCo<RegistrationResponse>(
        AllUrls::RegistrationOtpValidateUrl, token, SignUp::KeepRegistrationResponse(_signUpInfo),
        LoggedHeld(_onSuccess, _onFail, "Login in success", "Login in failed"));
}

}  // namespace Zelvo::Project::Scripts::Auth_Scene::SignIn
