#include "lobby/MenuSceneButtonManager.h"

#include "account/SessionFile.h"
#include "app/AllUrls.h"
#include "app/SceneSearch.h"
#include "app/SwitchScene.h"
#include "app/UserInfo.h"
#include "chat/ExhibitorChatManager.h"
#include "platform/log.h"

namespace Zelvo::Project::Scripts::Menu_Scene {

using namespace Expo::Platform;
using ExhibitorChat = Zelvo::Project::WebSocket::Scripts::Connection::ChatManager;

void MenuSceneButtonManager::Awake() {
    mSecurityManager.emplace();
    if (!switchScene) {
        switchScene = Core::FindInScene<App_Version_Check_Scene::SwitchScene>(*this);
    }
}

void MenuSceneButtonManager::OnLogoutButtonClicked() {
    if (Auth_Scene::UserInfo* user = Auth_Scene::UserInfo::Instance.get()) {
        user->loginInfo.userName.clear();
        user->loginInfo.password.clear();
        user->loginInfo.authToken.clear();
        user->loginInfo.autoLogin = false;
    }
    if (ExhibitorChat* chat = ExhibitorChat::Instance()) {
        chat->CloseChat();
    }
    StartCoroutine(StoreLoginInfoInLocal(1));
}

Task MenuSceneButtonManager::StoreLoginInfoInLocal(double delaySeconds) {
    co_await Seconds(delaySeconds);
    if (const Auth_Scene::UserInfo* user = Auth_Scene::UserInfo::Instance.get()) {
        Auth_Scene::SessionFile::Write(user->loginInfo, *mSecurityManager, Core::AllUrls::m_securityKey);
    }
    if (switchScene) {
        switchScene->SwitchToScene("Auth Scene");
    } else {
        Log::Error("No scene switcher to open the sign-in");
    }
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene
