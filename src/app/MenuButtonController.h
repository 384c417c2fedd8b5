// A slide-in menu with a full-screen backdrop that catches taps while it is
// open, and a quit button.
#pragma once

#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Core {

class SceneLoadManager;

class MenuButtonController : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<Expo::Platform::UI::UIView> sliderMenu;
    Expo::Platform::Ref<Expo::Platform::UI::Image> invisibleButton;

    void ShowSliderMenu();       // Shows the menu; the backdrop catches taps.
    void HideSliderMenu();       // Hides the menu; taps go through again.
    void OnExitButtonClicked();  // Quits the app.

protected:
    void Start() override;

private:
    Expo::Platform::Ref<SceneLoadManager>
        m_sceneLoadManager;  // The scene's loader, for menu entries that leave.
};

}  // namespace Zelvo::Project::Scripts::Core
