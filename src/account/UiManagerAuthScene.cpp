/*
 * Turns the panel calls into Show or Hide on views held by the scene's hub, and forwards popups to
 * the shared popup script.
 */
#include "account/UiManagerAuthScene.h"

#include "account/ReferenceManagerAuthScene.h"
#include "app/PopupScript.h"

namespace Zelvo::Project::Scripts::Auth_Scene {

using namespace Expo::Platform;

namespace {

// The member pointer selects which hub field to act on: ShowOtpPanel passes otpPanel and true,
// which ends in Show on that view. The hub is looked up on each call, so no panel is cached here.
// A missing hub or an unset panel makes the call do nothing.
void Show(Ref<UI::UIView> ReferenceManagerAuthScene::*panel, bool show) {
    ReferenceManagerAuthScene* hub = ReferenceManagerAuthScene::Instance();
    if (hub == nullptr) {
        return;
    }
    if (UI::UIView* view = (hub->*panel).get()) {
        show ? view->Show() : view->Hide();
    }
}

}  // namespace

void UiManagerAuthScene::ShowSignInPanel() {
    Show(&ReferenceManagerAuthScene::signInPanel, true);
}
void UiManagerAuthScene::HideSignInPanel() {
    Show(&ReferenceManagerAuthScene::signInPanel, false);
}
void UiManagerAuthScene::ShowOtpPanel() {
    Show(&ReferenceManagerAuthScene::otpPanel, true);
}
void UiManagerAuthScene::HideOtpPanel() {
    Show(&ReferenceManagerAuthScene::otpPanel, false);
}
void UiManagerAuthScene::ShowRegistrationPanel() {
    Show(&ReferenceManagerAuthScene::registrationPanel, true);
}
void UiManagerAuthScene::HideRegistrationPanel() {
    Show(&ReferenceManagerAuthScene::registrationPanel, false);
}

void UiManagerAuthScene::ShowPopUpPanel(const std::string& popupName, const std::string& title,
                                        const std::string& message) {
    Core::PopupScript::ShowPopup(popupName, title, message);
}

}  // namespace Zelvo::Project::Scripts::Auth_Scene
