/*
 * Sends the registration code request for either a phone number or an email. SendOtp keeps the two
 * callbacks and starts the coroutine, which reads the contact from the scene's hub, builds the
 * form and hands the callbacks and the response store to the shared backend call.
 */
#include "account/SignUpOtp.h"

#include "account/ReferenceManagerAuthScene.h"
#include "account/SignUpInfo.h"
#include "app/AllUrls.h"

namespace Zelvo::Project::Scripts::Auth_Scene::SignUp {

using namespace Expo::Platform;
using namespace Zelvo::Project::Scripts::Core;

void SignUpOtp::Awake() {
    _signUpInfo = GetComponent<SignUpInfo>();
}

void SignUpOtp::SendOtp(Callback onSuccessCallback, Callback onFailCallback) {
    // Stored before the coroutine starts, because SendOtpCo takes both from these members. A later
    // SendOtp replaces them.
    _onSuccess = std::move(onSuccessCallback);
    _onFail = std::move(onFailCallback);
    StartCoroutine(SendOtpCo());
}

Task SignUpOtp::SendOtpCo() {
    const ReferenceManagerAuthScene* hub = ReferenceManagerAuthScene::Instance();
    BackendRequest request =
        BackendRequest::Post(AllUrls::RegistrationUrlOtp).ServiceToken().XRequestedWith();
    // Testing for null first lets the else branch use hub unchecked. Without a hub, the phone form
    // goes out with two empty values.
    if (hub == nullptr || hub->withPhone) {
        const std::string phone = hub ? ReferenceManagerAuthScene::TextOf(hub->phoneNumberIf) : std::string();
        const std::string dial = hub ? hub->dialCode : std::string();
        request.Form({{"phone_number", phone}, {"dial_code", dial}});
    } else {
        const std::string email = ReferenceManagerAuthScene::TextOf(hub->emailIf);
        request.Form({{"email", email}});
    }
    return RunBackendCall<RegistrationResponse>({
        .request = request,
        .store = KeepRegistrationResponse(_signUpInfo),
        .callbacks = Callbacks::Held(_onSuccess, _onFail),
        // The error body is not kept for this request.
    });
}

}  // namespace Zelvo::Project::Scripts::Auth_Scene::SignUp
