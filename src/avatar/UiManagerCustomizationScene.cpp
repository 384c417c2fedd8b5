/*
 * Shows and hides the scene's panels and popup by switching their objects on and off, reaching
 * them through the shared ReferenceManagerCustomization instance. The instance is fetched on each
 * call, and a missing hub or unassigned panel turns the call into a no-op. Showing one panel does
 * not hide another, so moving from selection to customizing takes both calls.
 */
#include "avatar/UiManagerCustomizationScene.h"

#include "avatar/CustomizerOptionsManager.h"
#include "avatar/ReferenceManagerCustomization.h"
#include "platform/log.h"
#include "platform/services.h"

namespace Zelvo::Project::Scripts::Character_Customization_Scene {

using namespace Expo::Platform;

namespace {

void SetActive(const Ref<GameObject>& object, bool active) {
    if (object) {
        object->SetActive(active);
    }
}

ReferenceManagerCustomization* Hub() {
    return ReferenceManagerCustomization::Instance();
}

}  // namespace

void UiManagerCustomizationScene::HideCharacterSelectionMenu() {
    if (auto* hub = Hub()) {
        SetActive(hub->selectionPanel, false);
    }
}

void UiManagerCustomizationScene::ShowCharacterSelectionMenu() {
    if (auto* hub = Hub()) {
        SetActive(hub->selectionPanel, true);
    }
}

void UiManagerCustomizationScene::ShowCharacterCustomizerMenu() {
    if (auto* hub = Hub(); hub != nullptr && hub->customizationUiController) {
        hub->customizationUiController->gameObject().SetActive(true);
    }
}

void UiManagerCustomizationScene::ShowInternetPopup() {
    if (auto* hub = Hub()) {
        SetActive(hub->internetPopup, true);
    }
}

void UiManagerCustomizationScene::HideInternetPopup() {
    if (auto* hub = Hub()) {
        SetActive(hub->internetPopup, false);
    }
}

// Quitting does not depend on the hub: without one, hiding the popup does nothing and the request
// still goes out.
void UiManagerCustomizationScene::QuitApp() {
    HideInternetPopup();
    Log::Info("Quit");
    Services::TheDevice().Quit();
}

}  // namespace Zelvo::Project::Scripts::Character_Customization_Scene
