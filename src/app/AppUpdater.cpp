/*
 * Opens the store link from the version data found in the scene.
 */
#include "app/AppUpdater.h"

#include "app/SceneSearch.h"
#include "app/VersionDataHolder.h"
#include "platform/log.h"
#include "platform/services.h"

namespace Zelvo::Project::Scripts::App_Version_Check_Scene {

void AppUpdater::Awake() {
    m_versionDataHolder = Core::FindInScene<VersionDataHolder>(*this);
}

void AppUpdater::OpenAppLink() {
    const VersionDataHolder* holder = m_versionDataHolder.get();
    // The link is read at the time of the call, so it reflects whatever the holder contains then,
    // not its state at Awake.
    if (holder == nullptr || holder->version.data.android_url.empty()) {
        Expo::Platform::Log::Error("App url not found");
        return;
    }
    Expo::Platform::Services::TheDevice().OpenUrl(holder->version.data.android_url);
}

}  // namespace Zelvo::Project::Scripts::App_Version_Check_Scene
