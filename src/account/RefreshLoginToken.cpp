/*
 * Posts the user's token to the refresh address and, on success, copies the access token of the
 * answer into the shared UserInfo, where the next profile request of the sign-in chain finds it.
 * The store step also keeps the answer as loginResponse, whose message SignInManager shows in its
 * failure popup.
 */
#include "account/RefreshLoginToken.h"

#include "app/AllUrls.h"
#include "app/UserInfo.h"

namespace Zelvo::Project::Scripts::Auth_Scene::SignIn {

using namespace Expo::Platform;
using namespace Zelvo::Project::Scripts::Core;

void RefreshLoginToken::GetNewAuthToken(Callback onSuccessCallback, Callback onFailCallback) {
    // Both fields are set before the coroutine starts because it reads them; a second call
    // replaces the pair.
    _onSuccess = std::move(onSuccessCallback);
    _onFail = std::move(onFailCallback);
    StartCoroutine(GetNewAuthTokenCo());
}

Task RefreshLoginToken::GetNewAuthTokenCo() {
    return RunBackendCall<LoginResponse>({
        .request =
            BackendRequest::Post(AllUrls::RefreshAuthUrl).UserToken().XRequestedWith().JsonContentType(),
        .store =
            [](LoginResponse r) {
                if (UserInfo* user = UserInfo::Instance()) {
                    user->loginResponse = std::move(r);
                }
            },
        .callbacks = Callbacks::Held(_onSuccess, _onFail),
        .onTransportFailure = FailureBookkeeping::ErrorMessageFromBody,
        .statusTest = StatusTest::Success800200,
        .onSucceeded =
            [](const LoginResponse& r) {
                if (UserInfo* user = UserInfo::Instance()) {
                    user->loginInfo.authToken = r.data.access_token;
                }
            },
    });
}

}  // namespace Zelvo::Project::Scripts::Auth_Scene::SignIn
