#include "account/LoginOtpValidate.h"

#include "account/LoginOtpInfo.h"
#include "account/ReferenceManagerAuthScene.h"
#include "account/SignUpInfo.h"
#include "app/AllUrls.h"
#include "app/AppManager.h"
#include "app/SceneSearch.h"
#include "app/UserInfo.h"
#include "platform/log.h"

namespace Zelvo::Project::Scripts::Auth_Scene::SignIn {

using namespace Expo::Platform;
using namespace Zelvo::Project::Scripts::Core;
using SignUp::RegistrationResponse;
using SignUp::SignUpInfo;

namespace {

std::string FcmToken() {
    const AppManager* app = AppManager::Instance.get();
    return app ? app->fcmToken : std::string();
}

std::string OtpCode() {
    const ReferenceManagerAuthScene* hub = ReferenceManagerAuthScene::Instance.get();
    return hub ? ReferenceManagerAuthScene::TextOf(hub->otpIf) : std::string();
}

}  // namespace

void LoginOtpValidate::Awake() {
    _loginOtpInfo = GetComponent<LoginOtpInfo>();
    if (!_loginOtpInfo) {
        _loginOtpInfo = FindInScene<LoginOtpInfo>(*this);
    }
}

void LoginOtpValidate::Start() {
    _signUpInfo = FindInScene<SignUpInfo>(*this);
}

void LoginOtpValidate::GetLoginOtpValidate(Callback onSuccessCallback, Callback onFailCallback) {
    _onSuccess = std::move(onSuccessCallback);
    _onFail = std::move(onFailCallback);
    const ReferenceManagerAuthScene* hub = ReferenceManagerAuthScene::Instance.get();
    if (!_signUpInfo) {
        _signUpInfo = FindInScene<SignUpInfo>(*this);
    }
    StartCoroutine(hub != nullptr && hub->registration ? RegistrationOtpValidateCo() : LoginOtpValidateCo());
}

Task LoginOtpValidate::LoginOtpValidateCo() {
    const std::string otp = OtpCode();
    const std::string token = _loginOtpInfo ? _loginOtpInfo->loginOtpResponse.data.token : std::string();
    const std::string fcm = FcmToken();
    return RunBackendCall<LoginResponse>({
        .request = BackendRequest::Post(AllUrls::LoginOtpValidateUrl)
                       .ServiceToken()
                       .XRequestedWith()
                       .Form({{"otp_code", otp}, {"token", token}, {"fcm_token", fcm}}),
        .store =
            [](LoginResponse r) {
                if (UserInfo* user = UserInfo::Instance.get()) {
                    user->loginResponse = std::move(r);
                }
            },
        .callbacks = Callbacks::PerCall(
            [this] {
                Log::Info("Login in success");
                if (_onSuccess) {
                    _onSuccess();
                }
            },
            [this] {
                Log::Info("Login in failed");
                if (_onFail) {
                    _onFail();
                }
            }),
        .onTransportFailure = FailureBookkeeping::ErrorResponseFromBody,
    });
}

Task LoginOtpValidate::RegistrationOtpValidateCo() {
    const std::string otp = OtpCode();
    const std::string token = _signUpInfo ? _signUpInfo->registrationResponse.data.token : std::string();
    const std::string fcm = FcmToken();
    return RunBackendCall<RegistrationResponse>({
        .request = BackendRequest::Post(AllUrls::RegistrationOtpValidateUrl)
                       .ServiceToken()
                       .XRequestedWith()
                       .Form({{"otp_code", otp}, {"token", token}, {"fcm_token", fcm}}),
        .store =
            [this](RegistrationResponse r) {
                if (_signUpInfo) {
                    _signUpInfo->registrationResponse = std::move(r);
                }
            },
        .callbacks = Callbacks::PerCall(
            [this] {
                Log::Info("Login in success");
                if (_onSuccess) {
                    _onSuccess();
                }
            },
            [this] {
                Log::Info("Login in failed");
                if (_onFail) {
                    _onFail();
                }
            }),
        .onTransportFailure = FailureBookkeeping::ErrorResponseFromBody,
    });
}

}  // namespace Zelvo::Project::Scripts::Auth_Scene::SignIn
