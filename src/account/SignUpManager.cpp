/*
 * Drives registration from button presses and request callbacks. The path runs from a service
 * token to a sent code, its validation, the registration form and the submission, and ends by
 * handing over to the sign-in chain. Each request reports to a success method that opens the next
 * panel or to a failure method that shows a popup. Input state lives in the shared hub and the
 * last kept answer in SignUpInfo, while registraion records that a code has been sent.
 */
#include "account/SignUpManager.h"

#include "account/AuthFlow.h"
#include "account/ClearAllInputFields.h"
#include "account/JwtTokenData.h"
#include "account/LoginOtpValidate.h"
#include "account/ReferenceManagerAuthScene.h"
#include "account/ResetSignUpOtp.h"
#include "account/SignInManager.h"
#include "account/SignUp.h"
#include "account/SignUpInfo.h"
#include "account/SignUpOtp.h"
#include "account/UiManagerAuthScene.h"
#include "app/BackendRequest.h"
#include "app/PopupScript.h"
#include "app/UniversalLoadingCircleController.h"
#include "app/UserInfo.h"
#include "platform/log.h"

namespace Zelvo::Project::Scripts::Auth_Scene::SignUp {

using namespace Expo::Platform;
using namespace Zelvo::Project::Scripts::Core;
using Zelvo::Assets::Project::Scripts::Auth_Scene::FetchServiceToken;

// Counts characters, not bytes, and does not check that they are digits.
OtpEntry CheckOtpEntry(std::string_view otp) {
    if (otp.empty()) {
        return OtpEntry::Empty;
    }
    std::size_t characters = 0;
    for (unsigned char c : otp) {
        // In UTF-8 each character has exactly one byte that is not of the form 10xxxxxx. Example:
        // "12345é" is 7 bytes, the last two 0xC3 and 0xA9; 0xA9 & 0xC0 is 0x80, so it is skipped
        // and the count is 6.
        if ((c & 0xC0) != 0x80) {  // not a UTF-8 continuation byte
            ++characters;
        }
    }
    return characters == 6 ? OtpEntry::SixCharacters : OtpEntry::WrongLength;
}

namespace {

ReferenceManagerAuthScene* Hub() {
    return ReferenceManagerAuthScene::Instance();
}

void Popup(const std::string& title, const std::string& message) {
    PopupScript::ShowPopup("Basic Popup", title, message);
}

}  // namespace

// Looks up only what is still unset, so the handlers repeat it just before they need a component
// that may not have existed at Awake.
void SignUpManager::FindCollaborators() {
    FindIfUnset(_signUpInfo, *this);
    FindIfUnset(_mSignUp, *this);
    FindIfUnset(_mSignUpOtp, *this);
    FindIfUnset(_resetSignUpOtp, *this);
    FindIfUnset(_mClearAllInputFields, *this);
    FindIfUnset(_mUniversalLoadingCircleController, *this);
    FindIfUnset(_signInManager, *this);
    FindIfUnset(m_loginOtpValidate, *this);
}

void SignUpManager::Awake() {
    FindCollaborators();
    ReferenceManagerAuthScene* hub = Hub();
    // Without a hub there are no buttons to wire, and the lookup is not repeated later.
    if (hub == nullptr) {
        return;
    }
    if (hub->signUpButton) {
        hub->signUpButton->interactable = true;
        m_signUpClicked = hub->signUpButton->onClick.Subscribe([this] { OnClickSignUp(); });
    }
    if (hub->completeRegistrationButton) {
        m_completeClicked =
            hub->completeRegistrationButton->onClick.Subscribe([this] { OnClickCompleteRegistration(); });
    }
    if (hub->resendOtpButton) {
        m_resendClicked = hub->resendOtpButton->onClick.Subscribe([this] { OnClickResendOtpClicked(); });
    }
}

void SignUpManager::ShowLoading(bool show) {
    Auth_Scene::ShowLoading(_mUniversalLoadingCircleController, show);
}

void SignUpManager::OnClickSignUp() {
    ShowLoading(true);
    Log::Info("Register button clicked");
    // The token holder outlives this scene: its callbacks must not reach a destroyed manager.
    FetchServiceToken(WhileAlive(*this, [this] { FoundJwtToken(); }),
                      WhileAlive(*this, [this] { OnFail(); }));
}

// Second step of registration, reached once the service token has been fetched. A missing
// SignUpOtp counts as a failure so that the loading display started by OnClickSignUp is switched
// off.
void SignUpManager::FoundJwtToken() {
    FindCollaborators();
    if (SignUpOtp* otp = _mSignUpOtp.get()) {
        otp->SendOtp(WhileAlive(*this, [this] { OnSuccess(); }), WhileAlive(*this, [this] { OnFail(); }));
    } else {
        OnFail();
    }
}

// Shared by the first request and by a resend; both lead to the OTP panel.
void SignUpManager::OnSuccess() {
    // OnClickSubmitOtp ignores presses until this is set, so a code cannot be submitted for
    // registration before one was sent.
    registraion = true;
    ShowLoading(false);
    if (ReferenceManagerAuthScene* hub = Hub(); hub != nullptr && hub->uiManager) {
        hub->uiManager->ShowOtpPanel();
    }
}

void SignUpManager::OnClickSubmitOtp() {
    ShowLoading(false);
    if (!registraion) {
        return;
    }
    ReferenceManagerAuthScene* hub = Hub();
    // A missing hub or input reads as an empty code and gets the same popup as an empty field.
    const std::string otp = hub ? ReferenceManagerAuthScene::TextOf(hub->otpIf) : std::string();
    switch (CheckOtpEntry(otp)) {
        case OtpEntry::Empty:
            Popup("Failed!", "Otp field is required. Please enter OTP.");
            return;
        case OtpEntry::SixCharacters:
            FindCollaborators();
            // The validator receives only callbacks; it takes the code from the shared input
            // itself, so the text checked here is not passed on.
            if (SignIn::LoginOtpValidate* validate = m_loginOtpValidate.get()) {
                validate->GetLoginOtpValidate(WhileAlive(*this, [this] { OtpValidationSuccess(); }),
                                              WhileAlive(*this, [this] { OtpValidationFailed(); }));
            }
            return;
        case OtpEntry::WrongLength:
            Popup("Failed!", "The OTP can not be less than 6 digit.");
            return;
    }
}

void SignUpManager::OtpValidationSuccess() {
    if (ReferenceManagerAuthScene* hub = Hub(); hub != nullptr && hub->uiManager) {
        hub->uiManager->HideOtpPanel();
        hub->uiManager->ShowRegistrationPanel();
    }
}

void SignUpManager::OtpValidationFailed() {
    // The input is emptied when the popup calls back, and the hub is looked up again at that
    // moment because it may have changed.
    ShowOtpInvalidPopup(WhileAlive(*this, [] { ClearOtpInput(Hub()); }));
}

// One button serves both flows, and the hub's registration flag, not this class's registraion,
// decides between them. Outside registration the press requests a new sign-in code; otherwise the
// registration code is sent again.
void SignUpManager::OnClickResendOtpClicked() {
    ReferenceManagerAuthScene* hub = Hub();
    if (hub == nullptr) {
        return;
    }
    if (!hub->registration) {
        if (hub->signInManager) {
            hub->signInManager->FoundJwtToken();
        }
        return;
    }
    ShowLoading(true);
    FindCollaborators();
    if (ResetSignUpOtp* resend = _resetSignUpOtp.get()) {
        resend->ResendUserOtp(WhileAlive(*this, [this] { OnSuccess(); }),
                              WhileAlive(*this, [this] { OnFail(); }));
    } else {
        OnFail();
    }
}

void SignUpManager::OnClickCompleteRegistration() {
    ReferenceManagerAuthScene* hub = Hub();
    if (hub == nullptr) {
        return;
    }
    // The checks run before the loading display is shown, so a refused press needs no cleanup. The
    // name comes first: with both fields empty, only the name popup appears.
    if (ReferenceManagerAuthScene::TextOf(hub->nameIf).empty()) {
        Popup("Failed!", "Name field is required. Please enter your name.");
        return;
    }
    if (ReferenceManagerAuthScene::TextOf(hub->ageIf).empty()) {
        Popup("Failed!", "Age field is required. Please enter your age.");
        return;
    }
    ShowLoading(true);
    FindCollaborators();
    if (SignUp* submit = _mSignUp.get()) {
        submit->RegisterUser(WhileAlive(*this, [this] { SuccessfulSignUp(); }),
                             WhileAlive(*this, [this] { OnFail(); }));
    } else {
        OnFail();
    }
}

// The order matters: RegisterUser has already stored the login answer, StartSession builds the
// session from it, and only then may the listeners and the sign-in chain use that session.
void SignUpManager::SuccessfulSignUp() {
    ShowLoading(false);
    ReferenceManagerAuthScene* hub = Hub();
    if (hub != nullptr && hub->uiManager) {
        hub->uiManager->HideRegistrationPanel();
        hub->uiManager->ShowSignInPanel();
    }
    if (UserInfo* user = UserInfo::Instance()) {
        // The contact is the phone number typed for registration, or an empty string without a
        // hub.
        StartSession(*user,
                     hub ? ReferenceManagerAuthScene::TextOf(hub->phoneNumberIfForReg) : std::string());
    }
    onSuccessfulSignUp.Raise();
    FindCollaborators();
    if (_signInManager) {
        // The new user goes through the ordinary sign-in chain, which fetches the profile and
        // opens the next scene.
        _signInManager->OnClickSignIn();
    }
    if (hub != nullptr) {
        hub->registration = true;
    }
}

// Common end of the token, code, resend and submission failures. The message comes from the last
// kept registration answer, and null is passed when there is no SignUpInfo.
void SignUpManager::OnFail() {
    ShowLoading(false);
    ShowFailurePopup(_signUpInfo ? &_signUpInfo->registrationResponse.message : nullptr);
}

}  // namespace Zelvo::Project::Scripts::Auth_Scene::SignUp
