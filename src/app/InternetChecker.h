// Polls the platform's network reachability and reports changes. The status is
// shared by every checker and reset whenever one starts, so each scene's first
// reachable check reports "available" once.
#pragma once

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Core {

enum class InternetStatus { InternetUnavailable = 0, InternetAvailable = 1 };

class InternetChecker : public Expo::Platform::Component {
public:
    Expo::Platform::OwnedEvent<InternetChecker> internetUnavailable;
    Expo::Platform::OwnedEvent<InternetChecker> internetAvailable;
    bool checkContinuously = false;

    static inline Core::InternetStatus InternetStatus = Core::InternetStatus::InternetUnavailable;

    // One check now: "available" on a change to reachable, "unavailable" on every unreachable check.
    void CheckInternetReachAbility();
    // The platform's reachability at this moment (no request is sent).
    bool InternetAvailable();

protected:
    void Start() override;
};

}  // namespace Zelvo::Project::Scripts::Core
