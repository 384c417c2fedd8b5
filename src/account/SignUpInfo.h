// Keeps the last kept answer of the registration requests.
#pragma once

#include "account/RegistrationResponse.h"
#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Auth_Scene::SignUp {

class SignUpInfo : public Expo::Platform::Component {
public:
    RegistrationResponse registrationResponse;
};

}  // namespace Zelvo::Project::Scripts::Auth_Scene::SignUp
