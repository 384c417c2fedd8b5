// The automatic sign-in of a restored session: the loading circle, one second,
// then the sign-in chain as if Sign In had been pressed.
#pragma once

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Core {
class UniversalLoadingCircleController;
}

namespace Zelvo::Project::Scripts::Auth_Scene::SignIn {

class SignInManager;

class AutoLogin : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<SignInManager> m_signInManager;
    Expo::Platform::Ref<Core::UniversalLoadingCircleController> m_universalLoadingCircleController;

    void LoginSilently();  // Starts the task.

private:
    Expo::Platform::Task LoginSilentlyCo();
};

}  // namespace Zelvo::Project::Scripts::Auth_Scene::SignIn
