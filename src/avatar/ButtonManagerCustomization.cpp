/*
 * Handles the customization scene's controls by looking up the shared reference hub on each click
 * and acting through what it holds. Play stores both avatars, requests the upload and switches
 * scene; Back only switches. The two gender toggles mirror each other: each hides one panel, shows
 * the other and changes the camera view. A missing hub or reference skips the steps that need it,
 * with a warning only for the store and the scene switcher.
 */
#include "avatar/ButtonManagerCustomization.h"

#include "app/AnimationController.h"
#include "app/SwitchScene.h"
#include "avatar/CameraViewManager.h"
#include "avatar/CharacterSetupManager.h"
#include "avatar/ReferenceManagerCustomization.h"
#include "avatar/StoreAvatarInfoLocal.h"
#include "platform/log.h"

namespace Zelvo::Project::Scripts::Character_Customization_Scene {

using namespace Expo::Platform;

namespace {

ReferenceManagerCustomization* Hub() {
    return ReferenceManagerCustomization::Instance();
}

void GoToLobby() {
    ReferenceManagerCustomization* hub = Hub();
    if (hub == nullptr || !hub->switchScene) {
        Log::Warning("No scene switcher to open the lobby");
        return;
    }
    hub->switchScene->SwitchToScene("Menu Scene");
}

}  // namespace

void ButtonManagerCustomization::OnPlayButtonClicked() {
    // The lobby opens even when storing was skipped for want of a store, so Play still leaves the
    // scene.
    StoreAvatarData();
    GoToLobby();
}

void ButtonManagerCustomization::StoreAvatarData() {
    ReferenceManagerCustomization* hub = Hub();
    StoreAvatarInfoLocal* store = hub ? hub->storeAvatarInfoLocal.get() : nullptr;
    if (store == nullptr) {
        Log::Warning("No avatar store in this scene");
        return;
    }
    store->StoreMaleAvatarInfo();
    store->StoreFemaleAvatarInfo();
    store->UploadAvatarData();
}

void ButtonManagerCustomization::OnBackButtonClicked() {
    GoToLobby();
}

void ButtonManagerCustomization::OnCustomizationButtonClicked(bool activate) {
    ReferenceManagerCustomization* hub = Hub();
    // A call with false does nothing, so the panels change only through the toggle being switched
    // on.
    if (!activate || hub == nullptr) {
        return;
    }
    HideUiView(hub->userInfoPanel.get());
    ShowUiView(hub->customizationPanel.get());
    if (hub->customizationButton) {
        // Keeps the toggle in step with the panel when the call did not come from the toggle
        // itself.
        hub->customizationButton->SetIsOn(true);
    }
    if (hub->cameraViewManager) {
        hub->cameraViewManager->SetMaleView(true);
    }
}

void ButtonManagerCustomization::OnInfoButtonClicked(bool activate) {
    ReferenceManagerCustomization* hub = Hub();
    if (!activate || hub == nullptr) {
        return;
    }
    HideUiView(hub->customizationPanel.get());
    ShowUiView(hub->userInfoPanel.get());
    if (hub->infoButton) {
        hub->infoButton->SetIsOn(true);
    }
    if (hub->cameraViewManager) {
        hub->cameraViewManager->SetFemaleView(true);
    }
}

void ButtonManagerCustomization::ToggleAnimationButton(bool walk) {
    ReferenceManagerCustomization* hub = Hub();
    CharacterSetupManager* setup = hub ? hub->characterSetupManager.get() : nullptr;
    if (setup == nullptr || !setup->selectedAvatar) {
        return;
    }
    // Looked up on the avatar selected at this moment, so a change of avatar needs no update here.
    if (auto* controller = setup->selectedAvatar->GetComponent<Core::AnimationController>()) {
        controller->Walk(walk);
    }
}

void ButtonManagerCustomization::HideUiView(UI::UIView* view) {
    if (view != nullptr) {
        view->Hide();
    }
}

void ButtonManagerCustomization::ShowUiView(UI::UIView* view) {
    if (view != nullptr) {
        view->Show();
    }
}

}  // namespace Zelvo::Project::Scripts::Character_Customization_Scene
