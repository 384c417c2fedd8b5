/*
 * Reads the session file once at start, copies the result into UserInfo and may start a silent
 * sign-in. Awake fetches the key that Start needs for the reading.
 */
#include "account/LoadLoginInfoFromLocal.h"

#include "account/AutoLogin.h"
#include "account/SessionFile.h"
#include "app/AllUrls.h"
#include "app/UserInfo.h"

namespace Zelvo::Project::Scripts::Auth_Scene::SignIn {

void LoadLoginInfoFromLocal::Awake() {
    m_securityKey = Core::AllUrls::m_securityKey;
}

void LoadLoginInfoFromLocal::Start() {
    m_autoLogin = GetComponent<AutoLogin>();
    std::optional<LoginInfo> stored = SessionFile::Read(m_securityManager, m_securityKey);
    UserInfo* user = UserInfo::Instance();
    if (!stored || user == nullptr) {
        return;
    }
    // The record is put in place before LoginSilently is called, and the flag is read from there
    // because stored has been moved from.
    user->loginInfo = std::move(*stored);
    if (user->loginInfo.autoLogin && m_autoLogin) {
        m_autoLogin->LoginSilently();
    }
}

}  // namespace Zelvo::Project::Scripts::Auth_Scene::SignIn
