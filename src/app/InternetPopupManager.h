// Shows the "No Internet" popup while the scene's checker reports no
// connectivity and closes it when connectivity returns. In the live-streaming
// scene its OK goes back to the lobby; elsewhere OK only closes it, and the
// next check brings it back.
#pragma once

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::App_Version_Check_Scene {
class SwitchScene;
}
namespace Zelvo::Project::Scripts::Video_Player_Scene {
class VideoPlayerManager;
}

namespace Zelvo::Project::Scripts::Core {

class InternetChecker;

class InternetPopupManager : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<Video_Player_Scene::VideoPlayerManager>
        videoPlayerManager;  // Live-streaming scene only.
    Expo::Platform::Ref<App_Version_Check_Scene::SwitchScene> switchScene;

    void ShowPopup();  // The "No Internet" popup, unless an active popup is open.
    void HidePopup();  // Closes the open popup when connectivity has just come back.

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void LoadMenu();
    void LoadNow();

    Expo::Platform::Ref<InternetChecker> m_internetChecker;
    Expo::Platform::Subscription m_available;
    Expo::Platform::Subscription m_unavailable;
};

}  // namespace Zelvo::Project::Scripts::Core
