// The one way to go to another app scene. Inside a room of the realtime service it
// leaves the room first (by disconnecting) and loads the scene only once the service
// reports the room as left; it also opens the shared world.
#pragma once

#include <string>

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Core {
class InternetChecker;
class SceneLoadManager;
}  // namespace Zelvo::Project::Scripts::Core

namespace Zelvo::Project::Scripts::App_Version_Check_Scene {

class SwitchScene : public Expo::Platform::Component {
public:
    std::string sceneName;  // The last requested target.

    void SwitchToScene(const std::string& sceneName);  // Goes to an app scene.
    void LoadMultiplayerBaseScene();                   // Opens the shared world (needs connectivity).

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnLeftRoom();
    void GotoMenu();
    void LoadBaseNetworkScene();
    Core::SceneLoadManager* Loader();

    Expo::Platform::Ref<Core::SceneLoadManager> m_sceneLoadManager;
    Expo::Platform::Ref<Core::InternetChecker> internetChecker;
    Expo::Platform::Subscription m_leftRoom;
};

}  // namespace Zelvo::Project::Scripts::App_Version_Check_Scene
