// The customization scene's controls: Play (store, upload, lobby), Back (lobby,
// nothing stored), the two gender toggles, the walk toggle and panel show/hide.
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Character_Customization_Scene {

class ButtonManagerCustomization : public Expo::Platform::Component {
public:
    void OnPlayButtonClicked();
    void StoreAvatarData();  // Both files, then the upload.
    void OnBackButtonClicked();
    void OnCustomizationButtonClicked(bool activate);  // the male toggle
    void OnInfoButtonClicked(bool activate);           // the female toggle
    void ToggleAnimationButton(bool walk);
    void HideUiView(Expo::Platform::UI::UIView* view);
    void ShowUiView(Expo::Platform::UI::UIView* view);
};

}  // namespace Zelvo::Project::Scripts::Character_Customization_Scene
