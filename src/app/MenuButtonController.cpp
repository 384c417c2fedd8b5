/*
 * Opens and closes a slide-in menu together with its backdrop, and quits on the exit button. The
 * menu and the backdrop are handled independently, so either may be unset.
 */
#include "app/MenuButtonController.h"

#include "app/SceneLoadManager.h"
#include "app/SceneSearch.h"
#include "platform/services.h"

namespace Zelvo::Project::Scripts::Core {

using namespace Expo::Platform;

void MenuButtonController::Start() {
    m_sceneLoadManager = FindInScene<SceneLoadManager>(*this);
}

void MenuButtonController::ShowSliderMenu() {
    if (auto* menu = sliderMenu.get()) {
        menu->Show();
    }
    if (auto* backdrop = invisibleButton.get()) {
        backdrop->raycastTarget = true;
    }
}

void MenuButtonController::HideSliderMenu() {
    if (auto* menu = sliderMenu.get()) {
        menu->Hide();
    }
    // Left on, the backdrop would keep catching taps meant for what lies behind the hidden menu.
    if (auto* backdrop = invisibleButton.get()) {
        backdrop->raycastTarget = false;
    }
}

void MenuButtonController::OnExitButtonClicked() {
    Services::TheDevice().Quit();
}

}  // namespace Zelvo::Project::Scripts::Core
