// "Character Customization Scene": the two avatar models, the gender toggles that
// move the camera between them, the options panel and Play, Back and logout.
//
// Names scripts use: toggles "MaleToggle", "FemaleToggle", "WalkToggle"; per category
// (Hair, Shirt, Pant, Shoe, Beard, Glass, Hat, SkinTone, FaceMask, Ornaments) the section
// "<Category>Section" with "<Category>Previous", "<Category>Label" and "<Category>Next";
// buttons "PlayButton", "BackButton", "LogoutButton"; the models "MaleAvatar" and
// "FemaleAvatar".
#pragma once

#include "platform/config.h"

namespace Expo::Scenes {

inline constexpr const char* kCharacterCustomizationScene = "Character Customization Scene";

// Registers the scene's builder with the current engine and installs the session
// cipher's vector from the settings (the logout writes the session file).
void RegisterCharacterCustomizationScene(const Platform::Config& config);

}  // namespace Expo::Scenes
