/*
 * Keeps one popup and its button action in static members. ShowPopup fills both, and the button
 * leads to OnOKButtonClick, which starts the hide and then runs the action if one is stored.
 */
#include "app/PopupScript.h"

#include <utility>

namespace Zelvo::Project::Scripts::Core {

using namespace Expo::Platform;

void PopupScript::ShowPopup(const std::string& popupName, const std::string& title,
                            const std::string& message, std::function<void()> okButtonAction,
                            const std::string& buttonLabel) {
    if (s_popup) {
        return;
    }
    // Stored only after the guard, so a dropped request cannot replace the action of the popup on
    // screen.
    s_okButtonAction = std::move(okButtonAction);
    UI::UIPopup* popup = UI::UIPopup::Create(popupName);
    s_popup = popup;
    // s_popup is empty in this case, which lets the next call try again.
    if (popup == nullptr) {
        return;
    }
    if (!buttonLabel.empty()) {
        popup->SetButtonLabel(0, buttonLabel);
    }
    popup->SetTitle(title);
    popup->SetMessage(message);
    popup->SetButtonCallback(0, [] { OnOKButtonClick(); });
    popup->Show();
}

void PopupScript::ClosePopup() {
    if (UI::UIPopup* popup = s_popup.get()) {
        popup->Hide();
    }
}

void PopupScript::OnOKButtonClick() {
    ClosePopup();
    // Taken out before it runs, so a second tap during the hide cannot run it again.
    std::function<void()> action = std::exchange(s_okButtonAction, nullptr);
    if (action) {
        action();
    }
}

}  // namespace Zelvo::Project::Scripts::Core
