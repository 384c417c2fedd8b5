// The realtime chat service: a connection under a chat user name, public
// channels with a history fetched on subscribe, private messages addressed by
// user name, status notifications, and a per-channel store of what arrived.
//
// As with the multiplayer service, operations return at once (false: not
// possible in this state, nothing follows) and every outcome is an event raised
// from Poll() (register the service with Engine::AddIoSource).
//
// Private conversations are channels named after the peer: a private message
// from the peer arrives under the sender's name, this client's own private
// message (echoed by the service) under the addressee's name. The store keeps
// both, per channel, in order of arrival.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/event.h"
#include "platform/engine/runtime.h"
#include "platform/realtime.h"

namespace Expo::Platform {

struct ChatMessage {
    std::string sender;  // The sender's chat user name, as the service bound it.
    std::string message;
};

struct RealtimeChatEvents {
    Event<> connected;  // Connected under the user name.
    Event<const std::string&, const std::vector<ChatMessage>&>
        subscribed;                          // Subscribed to a channel (its history, oldest first).
    Event<const std::string&> unsubscribed;  // No longer subscribed to a channel.
    Event<const std::string&, const ChatMessage&> message;  // A message of a public channel.
    Event<const std::string&, const ChatMessage&>
        privateMessage;  // A private message (channel: the peer's user name).
    Event<const std::string&, const std::string&> privateFailed;  // Addressee not connected (to, message).
    Event<const std::string&, int, const std::string&>
        statusUpdate;                     // Another user's status (user, status, message).
    Event<DisconnectCause> disconnected;  // The connection ended (also a failed or refused connect).
};

class RealtimeChatService : public IoSource {
public:
    ~RealtimeChatService() override = default;

    RealtimeChatEvents& events() { return m_events; }  // Subscribe here.

    virtual void SetGameVersion(
        std::string version) = 0;  // Chats of other versions never meet; before Connect.
    virtual bool Connect(const std::string& userName) = 0;  // Starts connecting under that name.
    virtual void Disconnect() = 0;                          // Ends the connection (disconnected follows).
    virtual bool IsConnected() const = 0;                   // Connected and able to take operations.
    virtual const std::string& UserName() const = 0;        // As given to Connect.

    // history: how many stored messages to fetch per channel (0: none, negative: all kept).
    virtual bool Subscribe(const std::vector<std::string>& channels, int history) = 0;
    virtual bool Unsubscribe(const std::vector<std::string>& channels) = 0;
    virtual bool PublishMessage(const std::string& channel, const std::string& message) = 0;
    virtual bool SendPrivateMessage(const std::string& to, const std::string& message) = 0;
    virtual bool SetOnlineStatus(int status, const std::string& message) = 0;  // Told to the others.

    // The store: messages of a channel in order of arrival; null for a channel never seen.
    const std::vector<ChatMessage>* Messages(const std::string& channel) const;

protected:
    // For implementations: store what arrived and raise the matching event.
    void DeliverSubscribed(const std::string& channel, const std::vector<ChatMessage>& history);
    void DeliverUnsubscribed(const std::string& channel);
    void DeliverMessage(const std::string& channel, const ChatMessage& message);
    void DeliverPrivate(const std::string& channel, const ChatMessage& message);
    void ClearStore() { m_store.clear(); }

private:
    RealtimeChatEvents m_events;
    std::map<std::string, std::vector<ChatMessage>> m_store;
};

// The process-wide chat service that components use.
namespace RealtimeChat {
void SetService(std::shared_ptr<RealtimeChatService> service);  // Null: an offline one that never connects.
RealtimeChatService& Service();                                 // The current service.

class ScopedService {  // Installs a service for its lifetime (tests).
public:
    explicit ScopedService(std::shared_ptr<RealtimeChatService> service);
    ~ScopedService();
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    std::shared_ptr<RealtimeChatService> m_previous;
};
}  // namespace RealtimeChat

}  // namespace Expo::Platform
