/*
 * Asks the backend for a sign-in password, identifying the user by phone or e-mail as the scene's
 * hub says. The input fields are read when the request is built, and the parsed answer goes to the
 * LoginOtpInfo on the same object, where its token is kept for the validation step.
 */
#include "account/Login.h"

#include "account/LoggedCallbacks.h"
#include "account/LoginOtpInfo.h"
#include "account/ReferenceManagerAuthScene.h"
#include "app/AllUrls.h"

namespace Zelvo::Project::Scripts::Auth_Scene::SignIn {

using namespace Expo::Platform;
using namespace Zelvo::Project::Scripts::Core;

void Login::Awake() {
    _loginOtpInfo = GetComponent<LoginOtpInfo>();
}

void Login::LoginOtpRequest(Callback onSuccessCallback, Callback onFailCallback) {
    // Stored first because the task's logged callbacks refer to these fields and read them when
    // the answer arrives.
    _onSuccess = std::move(onSuccessCallback);
    _onFail = std::move(onFailCallback);
    StartCoroutine(LoginOtpRequestCo());
}

Task Login::LoginOtpRequestCo() {
    const ReferenceManagerAuthScene* hub = ReferenceManagerAuthScene::Instance();
    BackendRequest request =
        BackendRequest::Post(AllUrls::LoginOtpRequestUrl).ServiceToken().XRequestedWith();
    // A missing hub takes the phone branch and sends both fields empty. The null test must stay
    // first: it guards withPhone, and it lets the else branch use hub without a test of its own.
    if (hub == nullptr || hub->withPhone) {
        const std::string dial = hub ? hub->dialCode : std::string();
        const std::string phone = hub ? ReferenceManagerAuthScene::TextOf(hub->phoneNumberIf) : std::string();
        request.Form({{"dial_code", dial}, {"phone_number", phone}});
    } else {
        const std::string email = ReferenceManagerAuthScene::TextOf(hub->emailIf);
        request.Form({{"email", email}});
    }
    return RunBackendCall<LoginOtpResponse>({
        .request = request,
        .store =
            [this](LoginOtpResponse r) {
                // Without a LoginOtpInfo the answer, and the token in it, is dropped.
                if (_loginOtpInfo) {
                    _loginOtpInfo->loginOtpResponse = std::move(r);
                }
            },
        .callbacks = LoggedHeld(_onSuccess, _onFail, "Login in success", "Login in failed"),
        .onTransportFailure = FailureBookkeeping::ErrorMessageDetail,
    });
}

}  // namespace Zelvo::Project::Scripts::Auth_Scene::SignIn
