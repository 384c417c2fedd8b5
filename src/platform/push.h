// Push messaging: the device's registration token and the messages addressed to it.
//
// A service hands out a registration token that the backend can address, and
// delivers the messages sent to that token while the app runs. Everything it
// reports runs on the main loop, from Poll(), never inside a call into it:
//   - CheckAndFixDependenciesAsync's completion runs on the next Poll();
//   - a token or message that arrives while nobody listens is kept and raised
//     as soon as the event has a listener (so a late subscriber misses nothing);
//     a later token replaces an earlier one that was not raised yet.
// Tokens are secrets: implementations never log them, and neither may listeners.
//
// Install() makes a service the process-wide one and has the current engine poll
// it in its I/O phase. The service is never "busy" for fast-forwarding: an idle
// connection waiting for pushes must not hold the clock back.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/event.h"

namespace Expo::Platform {

enum class PushDependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};

std::string_view ToString(PushDependencyStatus status);  // "Available", "UnavailableMissing", ...

struct PushNotification {
    std::string Title;
    std::string Body;
};

struct PushMessage {
    std::string From;                              // Who sent it (the sender id the backend used).
    std::string MessageId;                         // Unique per message; may be empty.
    std::optional<PushNotification> Notification;  // The shown part; absent for data-only messages.
};

struct PushTokenReceivedEventArgs {
    std::string Token;  // Secret: never log it.
};

struct PushMessageReceivedEventArgs {
    PushMessage Message;
};

class PushMessaging {
public:
    PushMessaging() = default;
    virtual ~PushMessaging() = default;
    PushMessaging(const PushMessaging&) = delete;
    PushMessaging& operator=(const PushMessaging&) = delete;

    Event<PushMessaging*, const PushTokenReceivedEventArgs&> TokenReceived;      // A (new) token.
    Event<PushMessaging*, const PushMessageReceivedEventArgs&> MessageReceived;  // A message arrived.

    // Checks (and where possible fixes) what the service needs; the result comes on a later Poll().
    virtual void CheckAndFixDependenciesAsync(std::function<void(PushDependencyStatus)> onDone) = 0;
    void SetAnalyticsCollectionEnabled(bool enabled) { m_analytics = enabled; }  // The analytics switch.
    bool AnalyticsCollectionEnabled() const { return m_analytics; }              // Off until switched on.

    virtual void Poll();  // Main loop: drives the service, then raises what is due (see above).

protected:
    // For implementations, main thread only: queue what Poll() raises.
    void QueueDependencyResult(std::function<void(PushDependencyStatus)> onDone, PushDependencyStatus status);
    void QueueToken(std::string token);
    void QueueMessage(PushMessage message);

private:
    struct PendingCheck {
        std::function<void(PushDependencyStatus)> onDone;
        PushDependencyStatus status;
    };
    std::vector<PendingCheck> m_checks;
    std::optional<std::string> m_pendingToken;
    std::deque<PushMessage> m_pendingMessages;
    bool m_analytics = false;
};

namespace Push {
// Makes `service` the process-wide push service (null: none) and polls it in the current engine.
void Install(std::shared_ptr<PushMessaging> service);
std::shared_ptr<PushMessaging> Service();  // The installed service, or null.

// Installs a service for its lifetime and puts the previous one back (tests).
class ScopedService {
public:
    explicit ScopedService(std::shared_ptr<PushMessaging> service);
    ~ScopedService();
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    std::shared_ptr<PushMessaging> m_previous;
};
}  // namespace Push

}  // namespace Expo::Platform
