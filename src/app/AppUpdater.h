// Opens the store link of the version answer in the system's browser.
#pragma once

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::App_Version_Check_Scene {

class VersionDataHolder;

class AppUpdater : public Expo::Platform::Component {
public:
    void OpenAppLink();  // Opens version.data.android_url; logs "App url not found" when there is none.

protected:
    void Awake() override;

private:
    Expo::Platform::Ref<VersionDataHolder> m_versionDataHolder;
};

}  // namespace Zelvo::Project::Scripts::App_Version_Check_Scene
