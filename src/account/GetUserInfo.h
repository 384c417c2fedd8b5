// The profile request with the user's own token: the first step of every sign-in.
// A successful answer sets the app's gender and picture and hands the two avatar
// records to CharacterInfoHolder. One pair of callbacks is held.
#pragma once

#include "app/BackendRequest.h"
#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Auth_Scene::SignIn {

class GetUserInfo : public Expo::Platform::Component {
public:
    void GetUserInfoFromWeb(Core::Callback onSuccessCallback, Core::Callback onFailCallback);

private:
    Expo::Platform::Task GetUserInfoFromWebCo();

    Core::Callback _onSuccess;
    Core::Callback _onFail;
};

}  // namespace Zelvo::Project::Scripts::Auth_Scene::SignIn
