/*
 * Saves the session when either a sign-in or a registration succeeds. Awake finds the two
 * managers, OnEnable subscribes to their events, and both events lead to the same write of
 * UserInfo's loginInfo.
 */
#include "account/StoreLoginInfo.h"

#include "account/SessionFile.h"
#include "account/SignInManager.h"
#include "account/SignUpManager.h"
#include "app/AllUrls.h"
#include "app/SceneSearch.h"
#include "app/UserInfo.h"
#include "platform/log.h"

namespace Zelvo::Project::Scripts::Auth_Scene::SignIn {

void StoreLoginInfo::Awake() {
    _signInManager = Core::FindInScene<SignInManager>(*this);
    _signUpManager = Core::FindInScene<SignUp::SignUpManager>(*this);
}

void StoreLoginInfo::Start() {
    _mSecurityManager.emplace();
}

// Relies on the references found in Awake. Each manager is checked separately, so a scene with
// only one of them still gets that one's subscription.
void StoreLoginInfo::OnEnable() {
    if (SignInManager* signIn = _signInManager.get()) {
        m_loginSuccess = signIn->OnLoginSuccess.Subscribe([this] { StoreLoginInfoInLocal(); });
    }
    if (SignUp::SignUpManager* signUp = _signUpManager.get()) {
        m_signUpSuccess = signUp->onSuccessfulSignUp.Subscribe([this] { StoreLoginInfoInLocal(); });
    }
}

void StoreLoginInfo::OnDisable() {
    m_loginSuccess.Reset();
    m_signUpSuccess.Reset();
}

void StoreLoginInfo::StoreLoginInfoInLocal() {
    const UserInfo* user = UserInfo::Instance();
    // Returning here leaves any session file already on disk as it was.
    if (user == nullptr) {
        Expo::Platform::Log::Warning("No session to store");
        return;
    }
    if (!_mSecurityManager) {
        _mSecurityManager.emplace();  // a sign-in may finish before this component started
    }
    SessionFile::Write(user->loginInfo, *_mSecurityManager, Core::AllUrls::m_securityKey);
}

}  // namespace Zelvo::Project::Scripts::Auth_Scene::SignIn
