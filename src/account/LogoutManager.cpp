/*
 * Handles the logout button: a press clears autoLogin on the shared UserInfo, seals the record
 * into the session file and then asks the scene loader for the sign-in scene. Awake must have
 * copied the key before a press, since the file is sealed with it. A missing UserInfo skips the
 * write but not the scene change.
 */
#include "account/LogoutManager.h"

#include "account/SessionFile.h"
#include "app/AllUrls.h"
#include "app/SceneLoadManager.h"
#include "app/SceneSearch.h"
#include "app/UserInfo.h"
#include "platform/log.h"

namespace Zelvo::Project::Scripts::Character_Customization_Scene {

using namespace Expo::Platform;

void LogoutManager::Awake() {
    m_securityKey = Core::AllUrls::m_securityKey;
}

void LogoutManager::Start() {
    m_securityManager.emplace();
}

void LogoutManager::OnLogoutButtonClicked() {
    if (Auth_Scene::UserInfo* user = Auth_Scene::UserInfo::Instance()) {
        user->loginInfo.autoLogin = false;
        // A press can come before Start has run, so the cipher is created here on demand.
        if (!m_securityManager) {
            m_securityManager.emplace();
        }
        Auth_Scene::SessionFile::Write(user->loginInfo, *m_securityManager, m_securityKey);
    }
    m_sceneLoadManager = Core::FindInScene<Core::SceneLoadManager>(*this);
    if (Core::SceneLoadManager* loader = m_sceneLoadManager.get()) {
        loader->HandleSceneLoad("Auth Scene", false, nullptr);
    } else {
        Log::Error("No scene loader to open the sign-in");
    }
}

}  // namespace Zelvo::Project::Scripts::Character_Customization_Scene
