// The lobby's button handler. Logout here forgets the session: the user name,
// password and token are cleared in memory and, a second later, in the file, the
// exhibitor chat is closed and "Auth Scene" opens, so the next sign-in needs a new
// one-time password.
//
// The lobby's other controls join this class as the lobby grows.
#pragma once

#include <optional>

#include "account/DataSecurity.h"
#include "platform/engine.h"

namespace Zelvo::Project::Scripts::App_Version_Check_Scene {
class SwitchScene;
}

namespace Zelvo::Project::Scripts::Menu_Scene {

class MenuSceneButtonManager : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<App_Version_Check_Scene::SwitchScene> switchScene;

    void OnLogoutButtonClicked();

protected:
    void Awake() override;

private:
    Expo::Platform::Task StoreLoginInfoInLocal(double delaySeconds);

    std::optional<Auth_Scene::DataSecurity> mSecurityManager;
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene
