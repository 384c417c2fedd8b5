/*
 * Simulates a chat service inside one process: services that share a hub find each other through
 * its user and channel tables. Requests check the connection and return at once, and their results
 * are queued on the receiving service. Poll runs those queued calls, so events reach listeners
 * from there and not from inside the request. Because the connection can end between queueing and
 * delivery, message callbacks check m_connected again when they run.
 */
#include "platform/headless/local_chat.h"

#include <utility>

namespace Expo::Platform {

namespace {
constexpr std::size_t kHistory = 100;  // messages kept per channel, as the service keeps
}

LocalChatService::LocalChatService(std::shared_ptr<LocalChatHub> hub) : m_hub(std::move(hub)) {}

// The hub stores raw pointers to services, so Leave must remove this one before it goes away.
LocalChatService::~LocalChatService() {
    *m_alive = false;
    Leave();
}

void LocalChatService::Poll() {
    // The count is fixed at the start, so calls queued by a handler wait for the next Poll and
    // can't keep this loop running forever. The empty check covers a handler that drains the queue
    // itself.
    std::size_t due = m_pending.size();
    std::weak_ptr<bool> alive = m_alive;
    while (due-- > 0 && !m_pending.empty()) {
        // Moved out and popped before it runs, because the handler may change the queue or destroy
        // this service. In the latter case the weak pointer has expired, and no member may be
        // touched again.
        std::function<void()> fn = std::move(m_pending.front());
        m_pending.pop_front();
        fn();
        if (alive.expired()) {
            return;
        }
    }
}

// True only means that the attempt was accepted; the outcome comes later as a connected or
// disconnected event. The user name can't change while connected, which Leave relies on to erase
// the right hub entry.
bool LocalChatService::Connect(const std::string& userName) {
    if (m_connected || m_connecting) {
        return false;
    }
    m_connecting = true;
    m_userName = userName;
    ClearStore();
    Queue([this] {
        // An End that ran in the meantime has cleared the flag and already raised disconnected, so
        // this attempt is dropped quietly.
        if (!m_connecting) {
            return;
        }
        m_connecting = false;
        if (!m_reachable) {
            events().disconnected.Raise(DisconnectCause::ExceptionOnConnect);
            return;
        }
        if (m_userName.empty() || m_hub->m_users.contains(Key(m_userName))) {
            events().disconnected.Raise(DisconnectCause::DisconnectByServerLogic);  // name held elsewhere
            return;
        }
        m_hub->m_users[Key(m_userName)] = this;
        m_connected = true;
        events().connected.Raise();
    });
    return true;
}

void LocalChatService::Leave() {
    if (!m_connected) {
        return;
    }
    m_connected = false;
    m_hub->m_users.erase(Key(m_userName));
    for (auto& [name, channel] : m_hub->m_channels) {
        channel.subscribers.erase(this);
    }
}

void LocalChatService::End(DisconnectCause cause) {
    // Read before the flags are cleared. If two disconnects were queued, the second finds both
    // flags false and raises nothing.
    const bool was = m_connected || m_connecting;
    m_connecting = false;
    Leave();
    if (was) {
        events().disconnected.Raise(cause);
    }
}

void LocalChatService::Disconnect() {
    if (m_connected || m_connecting) {
        Queue([this] { End(DisconnectCause::DisconnectByClientLogic); });
    }
}

void LocalChatService::DropConnection() {
    if (m_connected || m_connecting) {
        Queue([this] { End(DisconnectCause::ServerTimeout); });
    }
}

bool LocalChatService::Subscribe(const std::vector<std::string>& channels, int history) {
    if (!m_connected) {
        return false;
    }
    for (const std::string& name : channels) {
        // The first subscriber creates the channel. Subscribing again adds no second entry but
        // still queues another confirmation with history.
        LocalChatHub::Channel& channel = m_hub->m_channels[Key(name)];
        channel.subscribers.insert(this);
        // A negative history asks for everything kept; otherwise the request is capped at what
        // exists, so asking for 10 of 3 messages gives 3.
        const std::size_t n =
            history < 0 ? channel.history.size()
                        : std::min<std::size_t>(static_cast<std::size_t>(history), channel.history.size());
        // The history is copied now, not at delivery. Messages published afterwards are queued
        // separately, so the subscriber sees them neither twice nor not at all.
        std::vector<ChatMessage> last(channel.history.end() - static_cast<std::ptrdiff_t>(n),
                                      channel.history.end());
        Queue([this, name, last] {
            if (m_connected) {
                DeliverSubscribed(name, last);
            }
        });
    }
    return true;
}

bool LocalChatService::Unsubscribe(const std::vector<std::string>& channels) {
    if (!m_connected) {
        return false;
    }
    for (const std::string& name : channels) {
        const auto it = m_hub->m_channels.find(Key(name));
        // Only a channel that was really left gets a confirmation; unknown or unsubscribed names
        // are passed over, and the call still returns true.
        if (it != m_hub->m_channels.end() && it->second.subscribers.erase(this) > 0) {
            Queue([this, name] {
                if (m_connected) {
                    DeliverUnsubscribed(name);
                }
            });
        }
    }
    return true;
}

bool LocalChatService::PublishMessage(const std::string& name, const std::string& text) {
    if (!m_connected) {
        return false;
    }
    const auto it = m_hub->m_channels.find(Key(name));
    if (it == m_hub->m_channels.end() || !it->second.subscribers.contains(this)) {
        return true;  // the service drops a publish from a non-subscriber
    }
    const ChatMessage message{m_userName, text};
    it->second.history.push_back(message);
    if (it->second.history.size() > kHistory) {
        it->second.history.erase(it->second.history.begin());
    }
    // The sender is itself a subscriber at this point, so it receives its own message through the
    // same queue as everyone else.
    for (LocalChatService* s : it->second.subscribers) {
        s->Queue([s, name, message] {
            if (s->m_connected) {
                s->DeliverMessage(name, message);
            }
        });
    }
    return true;
}

bool LocalChatService::SendPrivateMessage(const std::string& to, const std::string& text) {
    if (!m_connected) {
        return false;
    }
    const ChatMessage message{m_userName, text};
    const auto it = m_hub->m_users.find(Key(to));
    // An unknown recipient is reported later through privateFailed; the return value says only
    // that the sender was connected.
    if (it == m_hub->m_users.end()) {
        Queue([this, to, text] {
            if (m_connected) {
                events().privateFailed.Raise(to, text);
            }
        });
        return true;
    }
    LocalChatService* peer = it->second;
    // The peer gets the message under the sender's name, while the sender's own copy is delivered
    // under the recipient's name. Writing to oneself skips the first delivery, so the message
    // arrives once.
    if (peer != this) {
        peer->Queue([peer, message] {
            if (peer->m_connected) {
                peer->DeliverPrivate(message.sender, message);
            }
        });
    }
    Queue([this, to, message] {
        if (m_connected) {
            DeliverPrivate(to, message);
        }
    });
    return true;
}

bool LocalChatService::SetOnlineStatus(int status, const std::string& text) {
    if (!m_connected) {
        return false;
    }
    // Only users whose key starts with the same game version are told. The newline ends the
    // version, so "1.2" doesn't match a key that starts with "1.20".
    const std::string prefix = m_gameVersion + "\n";
    for (auto& [key, peer] : m_hub->m_users) {
        LocalChatService* user = peer;  // a lambda cannot capture a structured binding in C++20
        if (user != this && key.starts_with(prefix)) {
            user->Queue([user, who = m_userName, status, text] {
                if (user->m_connected) {
                    user->events().statusUpdate.Raise(who, status, text);
                }
            });
        }
    }
    return true;
}

}  // namespace Expo::Platform
