// Registration: request a one-time password, validate it (exactly six characters,
// checked before anything is sent), then submit name, age and gender. A successful
// submission updates the session, raises onSuccessfulSignUp (the session file is
// written by a listener) and runs the sign-in chain, which opens the customization.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Core {
class UniversalLoadingCircleController;
}
namespace Zelvo::Project::Scripts::Auth_Scene {
class ClearAllInputFields;
}
namespace Zelvo::Project::Scripts::Auth_Scene::SignIn {
class SignInManager;
class LoginOtpValidate;
}  // namespace Zelvo::Project::Scripts::Auth_Scene::SignIn

namespace Zelvo::Project::Scripts::Auth_Scene::SignUp {

class ResetSignUpOtp;
class SignUp;
class SignUpInfo;
class SignUpOtp;

// What the OTP submit button may do with the typed code.
enum class OtpEntry { Empty, SixCharacters, WrongLength };
OtpEntry CheckOtpEntry(std::string_view otp);  // Counts characters, not bytes.

class SignUpManager : public Expo::Platform::Component {
public:
    Expo::Platform::OwnedEvent<SignUpManager>
        onSuccessfulSignUp;  // after a successful submission, once loginInfo is updated

    bool registraion = false;  // an OTP was sent for registration; never reset

    void OnClickSubmitOtp();  // The registration branch of the OTP submit button.

    void OnClickSignUp();
    void OnClickCompleteRegistration();
    void OnClickResendOtpClicked();

protected:
    // Wired when woken rather than at the first frame, so a tap right after the scene
    // loads is not lost.
    void Awake() override;

private:
    void FoundJwtToken();
    void OnSuccess();
    void OtpValidationSuccess();
    void OtpValidationFailed();
    void SuccessfulSignUp();
    void OnFail();
    void FindCollaborators();
    void ShowLoading(bool show);

    Expo::Platform::Ref<SignUp> _mSignUp;
    Expo::Platform::Ref<SignUpInfo> _signUpInfo;
    Expo::Platform::Ref<SignUpOtp> _mSignUpOtp;
    Expo::Platform::Ref<ClearAllInputFields> _mClearAllInputFields;
    Expo::Platform::Ref<Core::UniversalLoadingCircleController> _mUniversalLoadingCircleController;
    Expo::Platform::Ref<SignIn::SignInManager> _signInManager;
    Expo::Platform::Ref<ResetSignUpOtp> _resetSignUpOtp;
    Expo::Platform::Ref<SignIn::LoginOtpValidate> m_loginOtpValidate;
    Expo::Platform::Subscription m_signUpClicked;
    Expo::Platform::Subscription m_completeClicked;
    Expo::Platform::Subscription m_resendClicked;
};

}  // namespace Zelvo::Project::Scripts::Auth_Scene::SignUp
