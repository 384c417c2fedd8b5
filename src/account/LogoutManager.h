// Logout from "Character Customization Scene": automatic sign-in is switched off
// and stored, the token is kept (in memory and in the file), and "Auth Scene" opens.
#pragma once

#include <optional>
#include <string>

#include "account/DataSecurity.h"
#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Core {
class SceneLoadManager;
}

namespace Zelvo::Project::Scripts::Character_Customization_Scene {

class LogoutManager : public Expo::Platform::Component {
public:
    void OnLogoutButtonClicked();

protected:
    void Awake() override;
    void Start() override;

private:
    Expo::Platform::Ref<Core::SceneLoadManager> m_sceneLoadManager;
    std::optional<Auth_Scene::DataSecurity> m_securityManager;
    std::string m_securityKey;  // the session key setting (secret)
};

}  // namespace Zelvo::Project::Scripts::Character_Customization_Scene
