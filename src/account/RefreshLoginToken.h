// Exchanges the user's access token for a new one. The new token replaces
// UserInfo.loginInfo.authToken in memory only; the session file keeps the older one
// until the next write. One pair of callbacks is held.
#pragma once

#include "app/BackendRequest.h"
#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Auth_Scene::SignIn {

class RefreshLoginToken : public Expo::Platform::Component {
public:
    void GetNewAuthToken(Core::Callback onSuccessCallback, Core::Callback onFailCallback);

private:
    Expo::Platform::Task GetNewAuthTokenCo();

    Core::Callback _onSuccess;
    Core::Callback _onFail;
};

}  // namespace Zelvo::Project::Scripts::Auth_Scene::SignIn
