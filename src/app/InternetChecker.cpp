/*
 * Turns reachability checks into events, on a timer when checkContinuously is set. The static
 * InternetStatus keeps CheckInternetReachAbility silent while the network stays reachable; an
 * unreachable answer is not compared with it.
 */
#include "app/InternetChecker.h"

#include "platform/services.h"

namespace Zelvo::Project::Scripts::Core {

using namespace Expo::Platform;

void InternetChecker::Start() {
    InternetStatus = Core::InternetStatus::InternetUnavailable;
    if (checkContinuously) {
        // The first check comes 0.01 s after Start, the following ones a second apart.
        InvokeRepeating(
            "CheckInternetReachAbility", [this] { CheckInternetReachAbility(); }, 0.01, 1.0);
    }
}

void InternetChecker::CheckInternetReachAbility() {
    if (InternetAvailable()) {
        if (InternetStatus == Core::InternetStatus::InternetAvailable) {
            return;
        }
        // Raised before the status changes: listeners still see the old status.
        internetAvailable.Raise();
        InternetStatus = Core::InternetStatus::InternetAvailable;
        return;
    }
    internetUnavailable.Raise();
    InternetStatus = Core::InternetStatus::InternetUnavailable;
}

bool InternetChecker::InternetAvailable() {
    return Services::TheDevice().IsNetworkReachable();
}

}  // namespace Zelvo::Project::Scripts::Core
