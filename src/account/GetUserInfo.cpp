/*
 * Fetches the signed-in user's profile and spreads it over the app's shared holders. The whole
 * answer goes to UserInfo, and after a successful status the gender and picture go to AppManager
 * and the avatars to CharacterInfoHolder. Each holder is looked up at the time of use and skipped
 * when absent, so one missing holder does not keep the others from being filled.
 */
#include "account/GetUserInfo.h"

#include "app/AllUrls.h"
#include "app/AppManager.h"
#include "app/UserInfo.h"
#include "avatar/CharacterInfoHolder.h"
#include "platform/log.h"

namespace Zelvo::Project::Scripts::Auth_Scene::SignIn {

using namespace Expo::Platform;
using namespace Zelvo::Project::Scripts::Core;
using Character_Customization_Scene::CharacterInfoHolder;

void GetUserInfo::GetUserInfoFromWeb(Callback onSuccessCallback, Callback onFailCallback) {
    // Both fields must be set before the coroutine starts, since the task is built from them.
    _onSuccess = std::move(onSuccessCallback);
    _onFail = std::move(onFailCallback);
    StartCoroutine(GetUserInfoFromWebCo());
}

Task GetUserInfo::GetUserInfoFromWebCo() {
    return RunBackendCall<UserInfoResponse>({
        .request = BackendRequest::Post(AllUrls::InfoUrl).UserToken().XRequestedWith(),
        .store =
            [](UserInfoResponse r) {
                // The lambda captures nothing and finds UserInfo when it runs, so it depends on no
                // pointer taken at request time.
                if (UserInfo* user = UserInfo::Instance()) {
                    user->userInfoResponse = std::move(r);
                }
            },
        .callbacks = Callbacks::Held(_onSuccess, _onFail),
        .onTransportFailure = FailureBookkeeping::ErrorMessageFromBody,
        .statusTest = StatusTest::Success800200,
        .onSucceeded =
            [](const UserInfoResponse& r) {
                if (AppManager* app = AppManager::Instance()) {
                    app->gender = r.data.gender;
                    app->userImage = r.data.profile_picture;
                }
                // Both avatar records are replaced together, so the holder does not mix one user's
                // male avatar with another's female one.
                if (CharacterInfoHolder* holder = CharacterInfoHolder::Instance()) {
                    holder->maleAvatarInfo = r.data.maleCharacterData;
                    holder->femaleAvatarInfo = r.data.femaleCharacterData;
                } else {
                    Log::Warning("No avatar holder to keep the profile's avatars");
                }
            },
    });
}

}  // namespace Zelvo::Project::Scripts::Auth_Scene::SignIn
