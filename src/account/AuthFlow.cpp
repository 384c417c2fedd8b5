/*
 * Steps shared by the sign-in and registration flows: switching the busy circle, filling the
 * session and choosing popup texts. The functions keep no state of their own and work on what they
 * are passed, the UserInfo instance and the popup.
 */
#include "account/AuthFlow.h"

#include <utility>

#include "account/ReferenceManagerAuthScene.h"
#include "app/PopupScript.h"
#include "app/UniversalLoadingCircleController.h"
#include "app/UserInfo.h"

namespace Zelvo::Project::Scripts::Auth_Scene {

using namespace Expo::Platform;
using namespace Zelvo::Project::Scripts::Core;

void ShowLoading(const Ref<UniversalLoadingCircleController>& circle, bool show) {
    if (UniversalLoadingCircleController* c = circle.get()) {
        show ? c->ShowLoadingCircle() : c->HideLoadingCircle();
    }
}

// Reads the token from loginResponse, so the login answer must be stored there before this is
// called.
void StartSession(UserInfo& user, std::string userName) {
    user.loginInfo.userName = std::move(userName);
    user.loginInfo.authToken = user.loginResponse.data.access_token;
    user.loginInfo.autoLogin = true;
}

void ShowFailurePopup(const std::string* own) {
    // Stays in place when every candidate is null or empty.
    std::string message = "Could not complete the process. Please try again.";
    const UserInfo* user = UserInfo::Instance();
    // The order is the priority. Without a UserInfo the last two entries are null and the loop
    // passes over them.
    const std::string* candidates[] = {own, user ? &user->errorResponse.message : nullptr,
                                       user ? &user->errorResponse.errors : nullptr};
    for (const std::string* text : candidates) {
        if (text != nullptr && !text->empty()) {
            message = *text;
            break;
        }
    }
    PopupScript::ShowPopup("Basic Popup", "Sing Up Failed!", message);
}

void ShowOtpInvalidPopup(Callback ok) {
    PopupScript::ShowPopup("Basic Popup", "Failed!", "OTP Invalid or Expired. Please try again.",
                           std::move(ok));
}

void ClearOtpInput(ReferenceManagerAuthScene* hub) {
    if (hub != nullptr && hub->otpIf) {
        hub->otpIf->SetText("");
    }
}

}  // namespace Zelvo::Project::Scripts::Auth_Scene
