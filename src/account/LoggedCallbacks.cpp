#include "account/LoggedCallbacks.h"

#include <utility>

#include "platform/log.h"

namespace Zelvo::Project::Scripts::Auth_Scene {

namespace Log = Expo::Platform::Log;
using Zelvo::Project::Scripts::Core::Callback;
using Zelvo::Project::Scripts::Core::Callbacks;

Callbacks LoggedHeld(Callback& onSuccess, Callback& onFail, std::string successText, std::string failText) {
    // The pair is read when the answer arrives, so a later call's pair is the one that runs.
    return Callbacks::PerCall(
        [&onSuccess, text = std::move(successText)] {
            Log::Info(text);
            if (onSuccess) {
                onSuccess();
            }
        },
        [&onFail, text = std::move(failText)] {
            Log::Info(text);
            if (onFail) {
                onFail();
            }
        });
}

}  // namespace Zelvo::Project::Scripts::Auth_Scene
