// The app's one message popup. At most one popup exists at a time, across
// scenes: while one is shown or still hiding, a new request is dropped.
#pragma once

#include <functional>
#include <string>

#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Core {

// The template of the app's message popup (a title, a message and one OK button).
inline constexpr const char* kBasicPopup = "Basic Popup";

class PopupScript {
public:
    static inline Expo::Platform::Ref<Expo::Platform::UI::UIPopup> s_popup;
    static inline std::function<void()> s_okButtonAction;

    // Shows an instance of the template popupName unless a popup still exists.
    // An empty buttonLabel keeps the template's label.
    static void ShowPopup(const std::string& popupName, const std::string& title, const std::string& message,
                          std::function<void()> okButtonAction = {}, const std::string& buttonLabel = {});
    // Hides the open popup (animated); it is removed when the animation ends.
    static void ClosePopup();
    // The popup's first button: closes it, then runs the stored OK action once.
    static void OnOKButtonClick();
};

}  // namespace Zelvo::Project::Scripts::Core
