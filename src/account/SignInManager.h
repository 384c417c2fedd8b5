// The sign-in chain. Every way in ends with a successful profile fetch:
//
//   profile with the held token -> ok: chat sign-in, "Character Customization Scene"
//     fails -> token refresh -> ok: profile again
//       fails -> service token -> one-time password requested -> OTP panel
//   OTP validated -> session updated (and stored by a listener of OnLoginSuccess) -> profile
//
// Two bounds end a chain at the failure popup: the sixth profile failure in a row
// without a successful refresh in between, and a backend that accepts refreshes but
// keeps refusing the profile (kMaxRefreshesPerChain successful refreshes in one chain).
#pragma once

#include <cstdint>

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Core {
class UniversalLoadingCircleController;
}
namespace Zelvo::Project::Scripts::App_Version_Check_Scene {
class SwitchScene;
}

namespace Zelvo::Project::Scripts::Auth_Scene {
class ClearAllInputFields;
class ReferenceManagerAuthScene;
class UiManagerAuthScene;
}  // namespace Zelvo::Project::Scripts::Auth_Scene

namespace Zelvo::Project::Scripts::Auth_Scene::SignIn {

class GetUserInfo;
class Login;
class LoginOtpValidate;
class RefreshLoginToken;

class SignInManager : public Expo::Platform::Component {
public:
    static constexpr std::int32_t kMaxRefreshesPerChain = 3;

    Expo::Platform::OwnedEvent<SignInManager>
        OnLoginSuccess;  // after a validated OTP, once loginInfo holds the new token

    void OnClickSignIn();  // Starts a chain with the profile request.
    void FoundJwtToken();  // Requests a one-time password for the typed phone or e-mail.
    void LoginWithOtp();   // Validates the typed one-time password.
    void ShowAuthPanel();  // After the OTP-invalid popup: empties the OTP input.

    std::int32_t alreadyTriedMeCount() const { return _alreadyTriedMeCount; }
    std::int32_t refreshesInChain() const { return m_refreshesInChain; }

protected:
    // Wired when woken rather than at the first frame, so a tap right after the scene
    // loads is not lost.
    void Awake() override;

private:
    Expo::Platform::Task SignInChain();     // From the profile request to the one-time password.
    Expo::Platform::Task RequestOtp();      // The one-time password request.
    Expo::Platform::Task LoginWithOtpCo();  // The validation of the typed one-time password.
    void UserInfoFound();
    void LoginOtpSuccess();
    void LoginOtpFailed();
    void LoginSuccessful();
    void LoginOtpValidationFail();
    void OnFail();
    void FindCollaborators();
    void ShowLoading(bool show);

    Expo::Platform::Ref<UiManagerAuthScene> m_uiManager;
    Expo::Platform::Ref<ReferenceManagerAuthScene> m_references;
    Expo::Platform::Ref<App_Version_Check_Scene::SwitchScene> m_switchScene;
    Expo::Platform::Ref<ClearAllInputFields> m_clearAllInputFields;
    Expo::Platform::Ref<Core::UniversalLoadingCircleController> m_universalLoadingCircleController;
    Expo::Platform::Ref<RefreshLoginToken> _refreshLoginToken;
    Expo::Platform::Ref<LoginOtpValidate> _loginOtpValidate;
    Expo::Platform::Ref<GetUserInfo> _getUserInfo;
    Expo::Platform::Ref<Login> _mLogin;
    Expo::Platform::Coroutine m_chain;  // the running sign-in chain
    std::int32_t _alreadyTriedMeCount = 0;
    std::int32_t m_refreshesInChain = 0;
    Expo::Platform::Subscription m_signInClicked;
};

}  // namespace Zelvo::Project::Scripts::Auth_Scene::SignIn
