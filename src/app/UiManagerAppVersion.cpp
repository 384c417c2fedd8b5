#include "app/UiManagerAppVersion.h"

#include "app/AppUpdater.h"
#include "app/AppVersionGetter.h"
#include "app/BackendRequest.h"
#include "app/PopupScript.h"
#include "app/SceneSearch.h"
#include "app/SwitchScene.h"
#include "app/VersionDataHolder.h"
#include "platform/log.h"

namespace Zelvo::Project::Scripts::App_Version_Check_Scene {

using namespace Expo::Platform;
using Core::kBasicPopup;
using Core::PopupScript;

namespace {
constexpr const char* kUpdateTitle = "Update App";
constexpr double kRetrySeconds = 0.5;
}  // namespace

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
    PopupScript::ShowPopup(kBasicPopup, kUpdateTitle, updateMessage,
                           WhileAlive(*this, [this] { UpdateApp(); }), "");
    // One popup at a time: another one that is still open or hiding (the connectivity popup
    // closing as the network returns) takes the slot, and the update would be lost for good.
    // An update popup that is hiding is no better: the return of the network closes
    // whatever popup is open, and the next answer may come before that popup is gone.
    const UI::UIPopup* shown = PopupScript::s_popup.get();
    if (shown != nullptr && (shown->title() != kUpdateTitle || shown->isHiding())) {
        Invoke(
            "ShowPopUp", [this] { ShowPopUp(); }, kRetrySeconds);
    }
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
