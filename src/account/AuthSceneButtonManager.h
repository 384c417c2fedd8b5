// Handlers bound to the buttons and toggles of "Auth Scene".
#pragma once

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Auth_Scene {

class AuthSceneButtonManager : public Expo::Platform::Component {
public:
    void OnClickSubmitOtpButton();  // Registration or sign-in, whichever flow is active.
    void OnClickLogin();            // The Login tab.
    void OnClickRegister();         // The Register tab.
    void OnClickRegisterWithPhone();
    void OnClickRegisterWithEmail();
    void ShowCountryDropdown(bool isOn);  // Flips the country list (the argument is ignored).
    void OnSelectMale(bool isOn);
    void OnSelectFemale(bool isOn);
    void OnSelectOthers(bool isOn);
};

}  // namespace Zelvo::Project::Scripts::Auth_Scene
