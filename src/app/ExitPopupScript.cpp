/*
 * Asks for confirmation before quitting: Update polls the back key and shows the view, and both
 * button handlers hide it again. Without a view the key shows nothing, yet OnYesButtonClick still
 * quits.
 */
#include "app/ExitPopupScript.h"

#include "platform/services.h"

namespace Zelvo::Project::Scripts::Core {

using namespace Expo::Platform;

void ExitPopupScript::Awake() {
    if (!exitPopUp) {
        exitPopUp = GetComponent<UI::UIView>();
    }
}

void ExitPopupScript::Update() {
    if (Services::TheDevice().GetBackKeyDown()) {
        ShowExitPopup();
    }
}

void ExitPopupScript::ShowExitPopup() {
    if (auto* view = exitPopUp.get()) {
        view->Show();
    }
}

void ExitPopupScript::OnYesButtonClick() {
    if (auto* view = exitPopUp.get()) {
        view->Hide();
    }
    // The delay gives the view half a second to hide before the app goes away.
    Invoke(
        "Quit", [] { Services::TheDevice().Quit(); }, 0.5);
}

void ExitPopupScript::OnNoButtonClick() {
    if (auto* view = exitPopUp.get()) {
        view->Hide();
    }
}

}  // namespace Zelvo::Project::Scripts::Core
