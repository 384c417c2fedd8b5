// The customization scene's gender-selection panel, options panel and connectivity popup.
#pragma once

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Character_Customization_Scene {

class UiManagerCustomizationScene : public Expo::Platform::Component {
public:
    void HideCharacterSelectionMenu();
    void ShowCharacterSelectionMenu();
    void ShowCharacterCustomizerMenu();  // Activates the options panel.
    void ShowInternetPopup();
    void HideInternetPopup();
    void QuitApp();  // Hides the connectivity popup and quits.
};

}  // namespace Zelvo::Project::Scripts::Character_Customization_Scene
