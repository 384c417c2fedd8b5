// Shows and hides the three panels of "Auth Scene" (animated), and the shared popup.
#pragma once

#include <string>

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Auth_Scene {

class UiManagerAuthScene : public Expo::Platform::Component {
public:
    void ShowSignInPanel();
    void HideSignInPanel();
    void ShowOtpPanel();
    void HideOtpPanel();
    void ShowRegistrationPanel();
    void HideRegistrationPanel();
    // The shared popup, without an OK action and with the template's button label.
    void ShowPopUpPanel(const std::string& popupName, const std::string& title, const std::string& message);
};

}  // namespace Zelvo::Project::Scripts::Auth_Scene
