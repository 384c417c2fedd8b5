#include "app/UiManagerAppVersion.h"

#include "app/AppUpdater.h"
#include "app/AppVersionGetter.h"
#include "app/PopupScript.h"
#include "app/SceneSearch.h"
#include "app/SwitchScene.h"
#include "app/VersionDataHolder.h"
#include "platform/log.h"

namespace Zelvo::Project::Scripts::App_Version_Check_Scene {

using namespace Expo::Platform;
using Core::PopupScript;

namespace {
constexpr const char* kBasicPopup = "Basic Popup";
}

void UiManagerAppVersion::Awake() {
    m_appVersionGetter = Core::FindInScene<AppVersionGetter>(*this);
    m_versionDataHolder = Core::FindInScene<VersionDataHolder>(*this);
    m_appUpdater = Core::FindInScene<AppUpdater>(*this);
    m_switchScene = Core::FindInScene<SwitchScene>(*this);
}

void UiManagerAppVersion::OnEnable() {
    if (AppVersionGetter* getter = m_appVersionGetter.get()) {
        m_versionError = getter->errorWhileGettingVersionData.Subscribe([this] { ErrorPopup(); });
    }
}

void UiManagerAppVersion::OnDisable() {
    m_versionError.Reset();
}

void UiManagerAppVersion::Skip() {
    if (SwitchScene* switchScene = m_switchScene.get()) {
        switchScene->SwitchToScene("Auth Scene");
    } else {
        Log::Error("UiManagerAppVersion: no SwitchScene in the scene");
    }
}

void UiManagerAppVersion::ShowPopUp() {
    // The popup's action is process-wide; it must not reach a component that is gone.
    Ref<UiManagerAppVersion> self(this);
    PopupScript::ShowPopup(
        kBasicPopup, "Update App", updateMessage,
        [self] {
            if (self) {
                self->UpdateApp();
            }
        },
        "");
}

void UiManagerAppVersion::UpdateApp() {
    if (AppUpdater* updater = m_appUpdater.get()) {
        updater->OpenAppLink();
    }
    Invoke(
        "ShowPopUp", [this] { ShowPopUp(); }, 1.0);
}

void UiManagerAppVersion::ErrorPopup() {
    const std::string message = m_versionDataHolder ? m_versionDataHolder->version.message : std::string();
    PopupScript::ShowPopup(kBasicPopup, "Failed!", message, nullptr, "");
}

}  // namespace Zelvo::Project::Scripts::App_Version_Check_Scene
