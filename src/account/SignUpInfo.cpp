/*
 * Builds the store step of a registration request; the lambda captures info by reference, so that
 * Ref must outlive the request.
 */
#include "account/SignUpInfo.h"

#include <utility>

namespace Zelvo::Project::Scripts::Auth_Scene::SignUp {

std::function<void(RegistrationResponse&&)> KeepRegistrationResponse(
    const Expo::Platform::Ref<SignUpInfo>& info) {
    return [&info](RegistrationResponse&& r) {
        if (info) {
            info->registrationResponse = std::move(r);
        }
    };
}

}  // namespace Zelvo::Project::Scripts::Auth_Scene::SignUp
