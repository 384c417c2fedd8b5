/*
 * Resolves the sign-in manager and the loading circle on demand, then leaves the timed part to a
 * coroutine that uses both.
 */
#include "account/AutoLogin.h"

#include "account/SignInManager.h"
#include "app/SceneSearch.h"
#include "app/UniversalLoadingCircleController.h"

namespace Zelvo::Project::Scripts::Auth_Scene::SignIn {

using namespace Expo::Platform;
using Core::UniversalLoadingCircleController;

void AutoLogin::LoginSilently() {
    // Searches only while unset, so a reference assigned beforehand is kept.
    if (!m_signInManager) {
        m_signInManager = Core::FindInScene<SignInManager>(*this);
    }
    if (!m_universalLoadingCircleController) {
        m_universalLoadingCircleController = Core::FindInScene<UniversalLoadingCircleController>(*this);
    }
    StartCoroutine(LoginSilentlyCo());
}

Task AutoLogin::LoginSilentlyCo() {
    if (UniversalLoadingCircleController* circle = m_universalLoadingCircleController.get()) {
        circle->ShowLoadingCircle();
    }
    co_await Seconds(1);
    // Read after the wait, not before, because the manager may be destroyed during that second.
    if (SignInManager* signIn = m_signInManager.get()) {
        signIn->OnClickSignIn();
    }
}

}  // namespace Zelvo::Project::Scripts::Auth_Scene::SignIn
