/*
 * Drives sign-in as coroutines that await one backend request after another and choose the next
 * step from each result. The sign-in button starts SignInChain, which ends in the customization
 * scene, at the OTP panel or at a popup. LoginWithOtp picks up from the OTP panel, and a valid
 * code starts the chain again with the new token. The requests share the token held in UserInfo,
 * so it must be updated before a new chain starts.
 */
#include "account/SignInManager.h"

#include "account/AuthFlow.h"
#include "account/ClearAllInputFields.h"
#include "account/GetUserInfo.h"
#include "account/JwtTokenData.h"
#include "account/Login.h"
#include "account/LoginOtpValidate.h"
#include "account/ReferenceManagerAuthScene.h"
#include "account/RefreshLoginToken.h"
#include "account/UiManagerAuthScene.h"
#include "app/BackendRequest.h"
#include "app/PopupScript.h"
#include "app/SwitchScene.h"
#include "app/UniversalLoadingCircleController.h"
#include "app/UserInfo.h"
#include "chat/ExhibitorChatManager.h"
#include "platform/log.h"

namespace Zelvo::Project::Scripts::Auth_Scene::SignIn {

using namespace Expo::Platform;
using namespace Zelvo::Project::Scripts::Core;
using Zelvo::Assets::Project::Scripts::Auth_Scene::FetchServiceToken;
using ExhibitorChat = Zelvo::Project::WebSocket::Scripts::Connection::ChatManager;

// Fills in the references that are still unset, so it can be called before each use and picks up
// components that did not exist earlier.
void SignInManager::FindCollaborators() {
    if (!m_references) {
        m_references = ReferenceManagerAuthScene::Instance();
    }
    // The UI manager comes from the hub, so the hub has to be looked up first.
    if (!m_uiManager && m_references) {
        m_uiManager = m_references->uiManager;
    }
    FindIfUnset(m_switchScene, *this);
    FindIfUnset(m_clearAllInputFields, *this);
    FindIfUnset(m_universalLoadingCircleController, *this);
    FindIfUnset(_refreshLoginToken, *this);
    FindIfUnset(_loginOtpValidate, *this);
    FindIfUnset(_getUserInfo, *this);
    FindIfUnset(_mLogin, *this);
}

void SignInManager::Awake() {
    m_references = ReferenceManagerAuthScene::Instance();
    FindCollaborators();
    if (ReferenceManagerAuthScene* hub = m_references.get(); hub != nullptr && hub->signInButton) {
        hub->signInButton->interactable = true;
        // The subscription is kept in a field because the handler captures this and must not
        // outlive the manager.
        m_signInClicked = hub->signInButton->onClick.Subscribe([this] { OnClickSignIn(); });
    }
}

void SignInManager::ShowLoading(bool show) {
    Auth_Scene::ShowLoading(m_universalLoadingCircleController, show);
}

void SignInManager::OnClickSignIn() {
    // A new tap starts the chain over (the requests keep one pair of callbacks: the latest).
    if (m_chain) {
        StopCoroutine(m_chain);
    }
    m_chain = StartCoroutine(SignInChain());
}

// The chain, top to bottom: the profile with the user's token; when it is refused, a
// refreshed token and the profile again (at most kMaxRefreshesPerChain refreshes); when
// the refresh fails, a new service token and a one-time password for the typed contact.
Task SignInManager::SignInChain() {
    // The refresh count belongs to one chain, while _alreadyTriedMeCount is left alone here and
    // carries over from one chain to the next.
    m_refreshesInChain = 0;
    while (true) {
        FindCollaborators();
        GetUserInfo* profile = _getUserInfo.get();
        if (profile == nullptr) {
            Log::Error("The sign-in has no profile request");
            ShowLoading(true);
            co_return;
        }
        // Ask turns the pair of callbacks into one result to await, which lets the retries be
        // written as a loop.
        Outcome fetchingProfile = Ask([profile](Callback ok, Callback fail) {
            profile->GetUserInfoFromWeb(std::move(ok), std::move(fail));
        });
        ShowLoading(true);
        if (co_await fetchingProfile) {
            UserInfoFound();
            co_return;
        }
        // Example: five chains in which both the profile and the refresh fail raise the count to
        // 5. The sixth profile failure finds 5 > 4, sets it back to 0 and shows the failure popup
        // instead of requesting another code.
        if (_alreadyTriedMeCount > 4) {
            _alreadyTriedMeCount = 0;
            OnFail();
            co_return;
        }
        // With a limit of 3, the profile is requested at most four times in a chain: once with the
        // held token and once after each refresh. The other counter cannot end this loop, because
        // each successful refresh sets it back to 0.
        if (m_refreshesInChain >= kMaxRefreshesPerChain) {
            // The backend renews the token but still refuses the profile: stop here.
            Log::Warning("The profile keeps failing after refreshed tokens");
            m_refreshesInChain = 0;
            OnFail();
            co_return;
        }
        ++_alreadyTriedMeCount;
        RefreshLoginToken* refresh = _refreshLoginToken.get();
        if (refresh == nullptr) {
            break;
        }
        Outcome refreshing = Ask([refresh](Callback ok, Callback fail) {
            refresh->GetNewAuthToken(std::move(ok), std::move(fail));
        });
        if (!co_await refreshing) {
            // Leaving the loop means the user's token could not be renewed, so the code below
            // falls back to a one-time password.
            break;
        }
        _alreadyTriedMeCount = 0;
        ++m_refreshesInChain;
    }
    Log::Info("Failed to get refreshed token");
    // The service token is fetched before the code is requested; if that fails, the chain ends at
    // the failure popup.
    Outcome serviceToken =
        Ask([](Callback ok, Callback fail) { FetchServiceToken(std::move(ok), std::move(fail)); });
    if (!co_await serviceToken) {
        OnFail();
        co_return;
    }
    co_await RequestOtp();
}

void SignInManager::UserInfoFound() {
    if (m_clearAllInputFields) {
        m_clearAllInputFields->ClearAllFields();
    }
    ShowLoading(false);
    if (m_uiManager) {
        m_uiManager->HideSignInPanel();
    }
    // This matters only to readers of refreshesInChain(), since a new chain sets the count to 0
    // anyway.
    m_refreshesInChain = 0;
    const UserInfo* user = UserInfo::Instance();
    // Chat is optional here: without it the scene still changes.
    if (ExhibitorChat* chat = ExhibitorChat::Instance(); chat != nullptr && user != nullptr) {
        chat->InitChat(user->loginInfo.authToken);
    } else {
        Log::Warning("No exhibitor chat service to sign in to");
    }
    if (m_switchScene) {
        m_switchScene->SwitchToScene("Character Customization Scene");
    } else {
        Log::Error("No scene switcher to open the customization scene");
    }
}

// Also called by the resend button of SignUpManager outside registration. The coroutine is not
// kept in m_chain, so a tap on sign-in does not stop it.
void SignInManager::FoundJwtToken() {
    StartCoroutine(RequestOtp());
}

Task SignInManager::RequestOtp() {
    Log::Info("Jwt token found");
    FindCollaborators();
    Login* login = _mLogin.get();
    if (login == nullptr) {
        LoginOtpFailed();
        co_return;
    }
    Outcome requesting =
        Ask([login](Callback ok, Callback fail) { login->LoginOtpRequest(std::move(ok), std::move(fail)); });
    if (co_await requesting) {
        LoginOtpSuccess();
    } else {
        LoginOtpFailed();
    }
}

void SignInManager::LoginOtpSuccess() {
    Log::Info("Otp Found");
    if (m_uiManager) {
        m_uiManager->ShowOtpPanel();
        m_uiManager->HideSignInPanel();
    }
    ShowLoading(false);
}

void SignInManager::LoginOtpFailed() {
    ShowLoading(false);
    Log::Info("user is the new user/login failed somehow");
    PopupScript::ShowPopup("Basic Popup", "Sing Up Failed!", "Login Failed.");
}

void SignInManager::LoginWithOtp() {
    StartCoroutine(LoginWithOtpCo());
}

Task SignInManager::LoginWithOtpCo() {
    FindCollaborators();
    ShowLoading(true);
    LoginOtpValidate* validate = _loginOtpValidate.get();
    if (validate == nullptr) {
        // A missing validator ends the same way as a refused code, so the loading display is
        // switched off again.
        LoginOtpValidationFail();
        co_return;
    }
    Outcome validating = Ask([validate](Callback ok, Callback fail) {
        validate->GetLoginOtpValidate(std::move(ok), std::move(fail));
    });
    if (co_await validating) {
        LoginSuccessful();
    } else {
        LoginOtpValidationFail();
    }
}

void SignInManager::LoginSuccessful() {
    ShowLoading(false);
    UserInfo* user = UserInfo::Instance();
    const ReferenceManagerAuthScene* hub = m_references.get();
    if (user == nullptr || hub == nullptr) {
        OnFail();
        return;
    }
    // The session must be updated before the next two calls: the new chain asks for the profile
    // with the new token, and the listeners of OnLoginSuccess expect to find it in loginInfo. The
    // contact is read now, before a successful chain clears the input fields.
    StartSession(*user,
                 ReferenceManagerAuthScene::TextOf(hub->withPhone ? hub->phoneNumberIf : hub->emailIf));
    OnClickSignIn();
    OnLoginSuccess.Raise();
}

void SignInManager::LoginOtpValidationFail() {
    ShowLoading(false);
    // The popup can still be open when this component goes away, so its callback is tied to the
    // component's life.
    ShowOtpInvalidPopup(WhileAlive(*this, [this] { ShowAuthPanel(); }));
}

void SignInManager::ShowAuthPanel() {
    ClearOtpInput(m_references.get());
}

void SignInManager::OnFail() {
    ShowLoading(false);
    const UserInfo* user = UserInfo::Instance();
    // The message is that of the last stored login answer; null is passed when there is no
    // UserInfo.
    ShowFailurePopup(user ? &user->loginResponse.message : nullptr);
}

}  // namespace Zelvo::Project::Scripts::Auth_Scene::SignIn
