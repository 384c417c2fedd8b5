// The held callbacks of an account request, each announced in the log before it runs,
// so that a sign-in or registration can be followed step by step.
#pragma once

#include <string>

#include "app/BackendRequest.h"

namespace Zelvo::Project::Scripts::Auth_Scene {

// Like Callbacks::Held (both references are fields of the component that owns the
// task), with successText or failText logged as information first.
Core::Callbacks LoggedHeld(Core::Callback& onSuccess, Core::Callback& onFail, std::string successText,
                           std::string failText);

}  // namespace Zelvo::Project::Scripts::Auth_Scene
