// Compares the announced version with the installed one and decides the way on:
// a newer server version stops at the update popup, anything else goes on to
// "Auth Scene" (also when the version or the token could not be fetched, or a
// version cannot be read).
#pragma once

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Core {
class UniversalLoadingCircleController;
}

namespace Zelvo::Project::Scripts::App_Version_Check_Scene {

class AppVersionGetter;
class UiManagerAppVersion;
class VersionDataHolder;

class AppVersionChecker : public Expo::Platform::Component {
protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void CheckForUpdate();
    void CouldNotGetData();
    void CouldNotGetToken();
    void HideLoadingCircle();
    void Skip();

    Expo::Platform::Ref<VersionDataHolder> m_versionDataHolder;
    Expo::Platform::Ref<AppVersionGetter> m_appVersionGetter;
    Expo::Platform::Ref<UiManagerAppVersion> m_uiManagerAppVersion;
    Expo::Platform::Ref<Core::UniversalLoadingCircleController> m_universalLoadingCircleController;
    Expo::Platform::Subscription m_found;
    Expo::Platform::Subscription m_versionError;
    Expo::Platform::Subscription m_tokenError;
};

}  // namespace Zelvo::Project::Scripts::App_Version_Check_Scene
