/*
 * Decides whether the app stops at the update popup or moves on. Awake finds the collaborators,
 * and OnEnable ties the getter's three outcomes to one handler each. Every handler first hides the
 * loading circle; then both failures skip ahead, while a received version is compared with the
 * installed one.
 */
#include "app/AppVersionChecker.h"

#include "app/AppVersionGetter.h"
#include "app/SceneSearch.h"
#include "app/UiManagerAppVersion.h"
#include "app/UniversalLoadingCircleController.h"
#include "app/VersionComparison.h"
#include "app/VersionDataHolder.h"
#include "platform/log.h"
#include "platform/services.h"

namespace Zelvo::Project::Scripts::App_Version_Check_Scene {

using namespace Expo::Platform;

void AppVersionChecker::Awake() {
    m_versionDataHolder = Core::FindInScene<VersionDataHolder>(*this);
    m_appVersionGetter = Core::FindInScene<AppVersionGetter>(*this);
    m_uiManagerAppVersion = Core::FindInScene<UiManagerAppVersion>(*this);
    m_universalLoadingCircleController = Core::FindInScene<Core::UniversalLoadingCircleController>(*this);
}

// Needs the getter found in Awake; without one, nothing is subscribed and no handler runs.
void AppVersionChecker::OnEnable() {
    if (AppVersionGetter* getter = m_appVersionGetter.get()) {
        m_found = getter->appVersionResponseFound.Subscribe([this] { CheckForUpdate(); });
        m_versionError = getter->errorWhileGettingVersionData.Subscribe([this] { CouldNotGetData(); });
        m_tokenError = getter->errorWhileGettingToken.Subscribe([this] { CouldNotGetToken(); });
    }
}

// Dropping the subscriptions keeps the handlers from running while this component is disabled;
// OnEnable makes new ones.
void AppVersionChecker::OnDisable() {
    m_found.Reset();
    m_versionError.Reset();
    m_tokenError.Reset();
}

void AppVersionChecker::HideLoadingCircle() {
    if (auto* circle = m_universalLoadingCircleController.get()) {
        circle->HideLoadingCircle();
    }
}

// Shared exit for both failures and for versions that are not newer or cannot be read. Without the
// UI manager it only logs, and the scene stays.
void AppVersionChecker::Skip() {
    if (UiManagerAppVersion* ui = m_uiManagerAppVersion.get()) {
        ui->Skip();
    } else {
        Log::Error("AppVersionChecker: no UiManagerAppVersion in the scene");
    }
}

void AppVersionChecker::CheckForUpdate() {
    HideLoadingCircle();
    // A missing holder gives an empty server version, which goes through the same comparison as a
    // received one.
    const std::string serverVersion =
        m_versionDataHolder ? m_versionDataHolder->version.data.android_version : std::string();
    const std::string& appVersion = Services::TheDevice().AppVersion();
    switch (CompareVersions(serverVersion, appVersion)) {
        case VersionComparison::ServerNewer:
            if (UiManagerAppVersion* ui = m_uiManagerAppVersion.get()) {
                ui->ShowPopUp();
            }
            // Returns without calling Skip, so the app does not move on from here when the server
            // version is newer.
            return;
        case VersionComparison::NotNewer:
            Skip();
            return;
        case VersionComparison::Unreadable:
            // An update cannot be enforced on a version nobody can read; the app goes on.
            Log::Warning("Version \"" + serverVersion + "\" cannot be compared with the app's \"" +
                         appVersion + "\". Skipping to next scene");
            Skip();
            return;
    }
}

void AppVersionChecker::CouldNotGetData() {
    HideLoadingCircle();
    Log::Error("Couldn't get version data from web. Skipping to next scene");
    Skip();
}

// Skips like CouldNotGetData but logs nothing itself.
void AppVersionChecker::CouldNotGetToken() {
    HideLoadingCircle();
    Skip();
}

}  // namespace Zelvo::Project::Scripts::App_Version_Check_Scene
