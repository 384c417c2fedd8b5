/*
 * Plays the far side of the push service for a test: each delivery goes into the queue inherited
 * from PushMessaging, so no listener is called from inside these methods.
 */
#include "platform/headless/scripted_push.h"

#include <utility>

namespace Expo::Platform {

void ScriptedPushMessaging::CheckAndFixDependenciesAsync(std::function<void(PushDependencyStatus)> onDone) {
    ++m_checks;
    QueueDependencyResult(std::move(onDone), m_status);
}

void ScriptedPushMessaging::DeliverToken(std::string token) {
    QueueToken(std::move(token));
}

void ScriptedPushMessaging::DeliverMessage(PushMessage message) {
    QueueMessage(std::move(message));
}

// The body comes before the title here, while PushNotification is filled title first; both are
// strings, so swapping them would still compile.
void ScriptedPushMessaging::DeliverNotification(std::string from, std::string body, std::string title) {
    PushMessage message;
    message.From = std::move(from);
    message.Notification = PushNotification{std::move(title), std::move(body)};
    QueueMessage(std::move(message));
}

}  // namespace Expo::Platform
