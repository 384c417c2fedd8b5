// The "Basic Popup" template: a title, a message and one OK button.
#pragma once

namespace Expo::Scenes {

inline constexpr const char* kBasicPopup = "Basic Popup";

void RegisterBasicPopupTemplate();  // Registers (or replaces) the template; safe to call again.

}  // namespace Expo::Scenes
