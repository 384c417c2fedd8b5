/*
 * Stores incoming chat messages per channel and tells listeners about them, and keeps the
 * process-wide slot for the chat service in use. An implementation calls the Deliver methods as
 * things arrive; each one updates the store before raising its event, so a listener that calls
 * Messages() sees the new state. While the slot is empty, Service() returns an offline service
 * that refuses operations.
 */
#include "platform/realtime_chat.h"

#include <utility>

#include "platform/log.h"

namespace Expo::Platform {

namespace {

// The chat in use when none is set: never connects.
class OfflineChatService final : public RealtimeChatService {
public:
    void Poll() override {}
    bool Busy() const override { return false; }
    void SetGameVersion(std::string) override {}
    bool Connect(const std::string&) override {
        Log::Warning("Chat: no service configured; staying offline");
        return false;
    }
    void Disconnect() override {}
    bool IsConnected() const override { return false; }
    // Returned by reference, so the empty name has to be a member that outlives the call.
    const std::string& UserName() const override { return m_none; }
    bool Subscribe(const std::vector<std::string>&, int) override { return false; }
    bool Unsubscribe(const std::vector<std::string>&) override { return false; }
    bool PublishMessage(const std::string&, const std::string&) override { return false; }
    bool SendPrivateMessage(const std::string&, const std::string&) override { return false; }
    bool SetOnlineStatus(int, const std::string&) override { return false; }

private:
    std::string m_none;
};

std::shared_ptr<RealtimeChatService>& CurrentSlot() {
    static std::shared_ptr<RealtimeChatService> current;
    return current;
}

}  // namespace

// The pointer leads into the store. It survives the arrival of other channels, but not an
// unsubscribe from this one or ClearStore().
const std::vector<ChatMessage>* RealtimeChatService::Messages(const std::string& channel) const {
    const auto it = m_store.find(channel);
    return it != m_store.end() ? &it->second : nullptr;
}

// The history is appended to what is stored: with 2 messages kept, a history of 3 leaves 5. An
// empty history still creates the channel, so Messages() then gives an empty list and not null.
void RealtimeChatService::DeliverSubscribed(const std::string& channel,
                                            const std::vector<ChatMessage>& history) {
    auto& stored = m_store[channel];
    stored.insert(stored.end(), history.begin(), history.end());
    m_events.subscribed.Raise(channel, history);
}

void RealtimeChatService::DeliverUnsubscribed(const std::string& channel) {
    m_store.erase(channel);
    m_events.unsubscribed.Raise(channel);
}

void RealtimeChatService::DeliverMessage(const std::string& channel, const ChatMessage& message) {
    m_store[channel].push_back(message);
    m_events.message.Raise(channel, message);
}

// Shares the map with public channels, under the peer's name; only the event differs.
void RealtimeChatService::DeliverPrivate(const std::string& channel, const ChatMessage& message) {
    m_store[channel].push_back(message);
    m_events.privateMessage.Raise(channel, message);
}

namespace RealtimeChat {

void SetService(std::shared_ptr<RealtimeChatService> service) {
    CurrentSlot() = std::move(service);
}

RealtimeChatService& Service() {
    if (const auto& current = CurrentSlot()) {
        return *current;
    }
    static OfflineChatService offline;
    return offline;
}

// Holds a share of the previous service until the scope ends, so nested scopes must close in
// reverse order.
ScopedService::ScopedService(std::shared_ptr<RealtimeChatService> service) : m_previous(CurrentSlot()) {
    CurrentSlot() = std::move(service);
}

ScopedService::~ScopedService() {
    CurrentSlot() = std::move(m_previous);
}

}  // namespace RealtimeChat

}  // namespace Expo::Platform
