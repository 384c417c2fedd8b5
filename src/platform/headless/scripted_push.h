// A push service whose other side is the test: it answers the dependency check
// with a chosen status and delivers the tokens and messages the test hands it,
// through the same queue and Poll() as a real service.
#pragma once

#include <string>

#include "platform/push.h"

namespace Expo::Platform {

class ScriptedPushMessaging final : public PushMessaging {
public:
    void SetDependencyStatus(PushDependencyStatus status) { m_status = status; }  // Default Available.
    void CheckAndFixDependenciesAsync(std::function<void(PushDependencyStatus)> onDone) override;
    int DependencyChecks() const { return m_checks; }  // Checks asked for so far.

    void DeliverToken(std::string token);      // Raised on a later Poll().
    void DeliverMessage(PushMessage message);  // Raised on a later Poll().
    // A message with a shown part.
    void DeliverNotification(std::string from, std::string body, std::string title = {});

private:
    PushDependencyStatus m_status = PushDependencyStatus::Available;
    int m_checks = 0;
};

}  // namespace Expo::Platform
