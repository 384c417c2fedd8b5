// The "Basic Popup" template: a title, a message and one OK button.
#pragma once

#include "app/PopupScript.h"

namespace Expo::Scenes {

inline constexpr const char* kBasicPopup = Zelvo::Project::Scripts::Core::kBasicPopup;

void RegisterBasicPopupTemplate();  // Registers (or replaces) the template; safe to call again.

}  // namespace Expo::Scenes
