// The reference hub of "Auth Scene" and the input state shared by sign-in and
// registration. The first hub created becomes Instance (and reads null once its
// scene is gone, so the next scene's hub takes over).
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Core {
class LoadImage;
}
namespace Zelvo::Project::Scripts::Auth_Scene::SignIn {
class SignInManager;
}
namespace Zelvo::Project::Scripts::Auth_Scene::SignUp {
class SignUpManager;
}

namespace Zelvo::Project::Scripts::Auth_Scene {

class UiManagerAuthScene;

class ReferenceManagerAuthScene : public Expo::Platform::Component,
                                  public Expo::Platform::Holder<ReferenceManagerAuthScene> {
public:
    Expo::Platform::Ref<UiManagerAuthScene> uiManager;
    Expo::Platform::Ref<Core::LoadImage> loadImage;
    Expo::Platform::Ref<SignUp::SignUpManager> signUpManager;
    Expo::Platform::Ref<SignIn::SignInManager> signInManager;

    Expo::Platform::Ref<Expo::Platform::UI::UIView> signInPanel;
    Expo::Platform::Ref<Expo::Platform::UI::UIView> otpPanel;
    Expo::Platform::Ref<Expo::Platform::UI::UIView> registrationPanel;

    Expo::Platform::Ref<Expo::Platform::UI::InputField> phoneNumberIf;  // without the dialling code
    Expo::Platform::Ref<Expo::Platform::UI::InputField> emailIf;
    Expo::Platform::Ref<Expo::Platform::UI::Button> signInButton;
    Expo::Platform::Ref<Expo::Platform::UI::InputField> nameIf;
    Expo::Platform::Ref<Expo::Platform::UI::InputField> ageIf;
    Expo::Platform::Ref<Expo::Platform::UI::InputField> phoneNumberIfForReg;
    Expo::Platform::Ref<Expo::Platform::UI::Button> completeRegistrationButton;
    Expo::Platform::Ref<Expo::Platform::UI::Button> signUpButton;
    Expo::Platform::Ref<Expo::Platform::UI::Button> resendOtpButton;  // serves sign-in too
    Expo::Platform::Ref<Expo::Platform::GameObject> arrow;
    Expo::Platform::Ref<Expo::Platform::GameObject> dropdown;
    Expo::Platform::Ref<Expo::Platform::UI::InputField> otpIf;  // the one-time password (secret)

    std::string dialCode;  // "" until the country selector starts
    std::string gender = "male";
    std::string platform = "android";
    bool registration = false;  // the registration flow is active
    bool withPhone = true;      // phone number (true) or e-mail address (false)

    // The text of an input, or "" when it is not configured.
    static std::string TextOf(const Expo::Platform::Ref<Expo::Platform::UI::InputField>& input);

protected:
    void Awake() override;
};

}  // namespace Zelvo::Project::Scripts::Auth_Scene
