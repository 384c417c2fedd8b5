// What the sign-in and registration flows of "Auth Scene" do alike: finding their
// collaborators, the busy circle, the session after a validated code, the failure popup
// and the invalid-code popup.
#pragma once

#include <string>

#include "app/BackendRequest.h"
#include "app/SceneSearch.h"
#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Core {
class UniversalLoadingCircleController;
}

namespace Zelvo::Project::Scripts::Auth_Scene {

class ReferenceManagerAuthScene;
class UserInfo;

// Finds ref's collaborator in self's scene while ref is unset (it reads unset again once
// the collaborator is destroyed).
template <class T>
void FindIfUnset(Expo::Platform::Ref<T>& ref, const Expo::Platform::Component& self) {
    if (!ref) {
        ref = Core::FindInScene<T>(self);
    }
}

// Shows or hides the busy circle; nothing without one.
void ShowLoading(const Expo::Platform::Ref<Core::UniversalLoadingCircleController>& circle, bool show);

// The signed-in session: userName as typed, the last login answer's access token, and
// automatic sign-in from now on.
void StartSession(UserInfo& user, std::string userName);

// The "Sing Up Failed!" popup with the server's words: the first non-empty of own (may
// be null), errorResponse.message and errorResponse.errors, else a general message.
void ShowFailurePopup(const std::string* own);

// The invalid-or-expired code popup; ok runs when it is dismissed.
void ShowOtpInvalidPopup(Core::Callback ok);

// Empties the hub's one-time-password input, if both are there.
void ClearOtpInput(ReferenceManagerAuthScene* hub);

}  // namespace Zelvo::Project::Scripts::Auth_Scene
