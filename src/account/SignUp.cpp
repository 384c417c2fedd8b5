/*
 * Submits the registration form together with the OTP token and reads the answer in two ways. A
 * refusal is kept in SignUpInfo as a RegistrationResponse, where SignUpManager looks for the
 * message to show. A success is read again as a LoginResponse and stored in UserInfo, from which
 * the session is then started. Shared state is updated before the callback runs, so the callback
 * can rely on it.
 */
#include "account/SignUp.h"

#include "account/ReferenceManagerAuthScene.h"
#include "account/SignUpInfo.h"
#include "app/AllUrls.h"
#include "app/AppManager.h"
#include "app/UserInfo.h"
#include "platform/log.h"

namespace Zelvo::Project::Scripts::Auth_Scene::SignUp {

using namespace Expo::Platform;
using namespace Zelvo::Project::Scripts::Core;

void SignUp::Awake() {
    _signUpInfo = GetComponent<SignUpInfo>();
}

void SignUp::RegisterUser(Callback onSuccessCallback, Callback onFailCallBack) {
    // The coroutine reads these fields when the answer arrives, so a second call made before then
    // redirects the first request's result to the new callbacks.
    _onSuccess = std::move(onSuccessCallback);
    _onFail = std::move(onFailCallBack);
    StartCoroutine(RegisterUserCo());
}

Task SignUp::RegisterUserCo() {
    const ReferenceManagerAuthScene* hub = ReferenceManagerAuthScene::Instance();
    const AppManager* app = AppManager::Instance();
    // The inputs are copied into strings before the request is awaited, so later edits or the loss
    // of the hub cannot change what is sent. A missing source gives an empty string, or the
    // default for gender and platform.
    const std::string token = _signUpInfo ? _signUpInfo->registrationResponse.data.token : std::string();
    const std::string otp = hub ? ReferenceManagerAuthScene::TextOf(hub->otpIf) : std::string();
    const std::string name = hub ? ReferenceManagerAuthScene::TextOf(hub->nameIf) : std::string();
    const std::string age = hub ? ReferenceManagerAuthScene::TextOf(hub->ageIf) : std::string();
    const std::string gender = hub ? hub->gender : std::string("male");
    const std::string fcm = app ? app->fcmToken : std::string();
    const std::string platform = hub ? hub->platform : std::string("android");
    const BackendRequest request = BackendRequest::Post(AllUrls::RegistrationUrl)
                                       .ServiceToken()
                                       .XRequestedWith()
                                       .Form({{"token", token},
                                              {"otp_code", otp},
                                              {"name", name},
                                              {"age", age},
                                              {"gender", gender},
                                              {"fcm_token", fcm},
                                              {"platform", platform}});
    auto send = SendBackendRequest(request);  // named: GCC 12 and temporaries inside co_await
    const BackendReply reply = co_await send;
    if (reply.TransportFailed()) {
        Log::Warning("The registration failed: " + reply.ErrorText());
        // No answer was received to keep, so SignUpInfo stays as it was.
        if (_onFail) {
            _onFail();
        }
        co_return;
    }
    RegistrationResponse registration;
    if (!reply.ParseInto(registration)) {
        Log::Warning("The registration answer is not JSON");
        if (_onFail) {
            _onFail();
        }
        co_return;
    }
    if (registration.statusCode != kStatusSuccess) {
        // The refusal is stored before _onFail runs, because the handler in SignUpManager reads
        // its message from there.
        if (_signUpInfo) {
            _signUpInfo->registrationResponse = std::move(registration);
        }
        if (_onFail) {
            _onFail();
        }
        co_return;
    }
    LoginResponse login;
    (void)reply.ParseInto(login);  // the same body; it parsed above
    // The instance is looked up only now, after the wait, so no pointer from before the request is
    // used.
    if (UserInfo* user = UserInfo::Instance()) {
        user->loginResponse = std::move(login);
    }
    if (_onSuccess) {
        _onSuccess();
    }
}

}  // namespace Zelvo::Project::Scripts::Auth_Scene::SignUp
