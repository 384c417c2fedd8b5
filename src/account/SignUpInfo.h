// Keeps the last kept answer of the registration requests.
#pragma once

#include <functional>

#include "account/RegistrationResponse.h"
#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Auth_Scene::SignUp {

class SignUpInfo : public Expo::Platform::Component {
public:
    RegistrationResponse registrationResponse;
};

// The store of a registration request: the answer replaces info's registrationResponse,
// skipped while info is unset. info is a field of the requesting component, read when
// the answer arrives.
std::function<void(RegistrationResponse&&)> KeepRegistrationResponse(
    const Expo::Platform::Ref<SignUpInfo>& info);

}  // namespace Zelvo::Project::Scripts::Auth_Scene::SignUp
