// The version check scene's messages and its way on: the update popup that returns
// after every press, the failure popup, and the switch to "Auth Scene".
#pragma once

#include <string>

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::App_Version_Check_Scene {

class AppUpdater;
class AppVersionGetter;
class SwitchScene;
class VersionDataHolder;

class UiManagerAppVersion : public Expo::Platform::Component {
public:
    std::string updateMessage = "There is a new version of this app. Please update to continue.";

    void Skip();       // Goes on to "Auth Scene".
    void ShowPopUp();  // The update popup; its OK opens the store link and shows it again 1 s later.

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void UpdateApp();
    void ErrorPopup();

    Expo::Platform::Ref<AppVersionGetter> m_appVersionGetter;
    Expo::Platform::Ref<VersionDataHolder> m_versionDataHolder;
    Expo::Platform::Ref<AppUpdater> m_appUpdater;
    Expo::Platform::Ref<SwitchScene> m_switchScene;
    Expo::Platform::Subscription m_versionError;
};

}  // namespace Zelvo::Project::Scripts::App_Version_Check_Scene
