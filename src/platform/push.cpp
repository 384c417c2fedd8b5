/*
 * Queues what a push service reports and raises it from Poll, and keeps the one process-wide
 * service. Implementations fill the queues through the Queue methods; Poll empties them in the
 * order checks, token, messages. Installing a service also registers it with the current engine,
 * whose I/O phase then drives Poll.
 */
#include "platform/push.h"

#include <utility>

#include "platform/engine/runtime.h"

namespace Expo::Platform {

std::string_view ToString(PushDependencyStatus status) {
    switch (status) {
        case PushDependencyStatus::Available:
            return "Available";
        case PushDependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case PushDependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case PushDependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case PushDependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case PushDependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case PushDependencyStatus::UnavailableUpdaterequired:
            return "UnavailableUpdaterequired";
        case PushDependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // Reached only by a value outside the enumeration.
    return "UnavailableOther";
}

// The queues are private, so an override has to call this method for anything queued to be raised.
void PushMessaging::Poll() {
    // Take everything first: a completion or listener may queue more, which waits for the next poll.
    std::vector<PendingCheck> checks = std::exchange(m_checks, {});
    for (PendingCheck& check : checks) {
        if (check.onDone) {
            check.onDone(check.status);
        }
    }
    if (m_pendingToken && TokenReceived.ListenerCount() > 0) {
        PushTokenReceivedEventArgs args{std::move(*m_pendingToken)};
        // Moving the string out leaves the optional set, so it is cleared here, before raising; a
        // token queued by a listener then survives for the next poll.
        m_pendingToken.reset();
        TokenReceived.Raise(this, args);
    }
    if (!m_pendingMessages.empty() && MessageReceived.ListenerCount() > 0) {
        std::deque<PushMessage> messages = std::exchange(m_pendingMessages, {});
        for (PushMessage& message : messages) {
            PushMessageReceivedEventArgs args{std::move(message)};
            MessageReceived.Raise(this, args);
        }
    }
}

void PushMessaging::QueueDependencyResult(std::function<void(PushDependencyStatus)> onDone,
                                          PushDependencyStatus status) {
    // An empty onDone is accepted; Poll skips it.
    m_checks.push_back({std::move(onDone), status});
}

void PushMessaging::QueueToken(std::string token) {
    m_pendingToken = std::move(token);
}

void PushMessaging::QueueMessage(PushMessage message) {
    m_pendingMessages.push_back(std::move(message));
}

namespace Push {
namespace {
struct Installed {
    std::shared_ptr<PushMessaging> service;
    Subscription polling;
};
Installed& State() {
    static Installed installed;
    return installed;
}
}  // namespace

void Install(std::shared_ptr<PushMessaging> service) {
    Installed& state = State();
    // Ends the old service's polling first, so it stays ended when the new service is null or
    // there is no engine.
    state.polling.Reset();
    state.service = std::move(service);
    Engine* engine = Engine::Current();
    if (state.service && engine != nullptr) {
        // The engine's callback holds only a weak reference, so polling does not prolong the
        // service's life. The lock inside keeps it alive through a Poll whose listener installs
        // another service.
        std::weak_ptr<PushMessaging> weak = state.service;
        state.polling = engine->AddIoSource(
            [weak] {
                if (auto s = weak.lock()) {
                    s->Poll();
                }
            },
            [] { return false; });
    }
}

std::shared_ptr<PushMessaging> Service() {
    return State().service;
}

// The previous service is saved before the body replaces it.
ScopedService::ScopedService(std::shared_ptr<PushMessaging> service) : m_previous(Service()) {
    Install(std::move(service));
}

ScopedService::~ScopedService() {
    // Scopes must end in reverse order of creation, or an older service comes back at the wrong
    // time. Polling is registered anew with the engine current at this moment.
    Install(std::move(m_previous));
}
}  // namespace Push

}  // namespace Expo::Platform
