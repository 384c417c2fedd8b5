// An in-process realtime chat for tests: clients sharing one LocalChatHub chat
// with each other as through the service (one chat per game version, a user
// name held by one connection at a time, the bound name stamped as sender,
// channel history of the last 100 messages). Every outcome arrives on the
// receiving client's next Poll().
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/realtime_chat.h"

namespace Expo::Platform {

class LocalChatService;

class LocalChatHub {
private:
    friend class LocalChatService;
    struct Channel {
        std::vector<ChatMessage> history;
        std::set<LocalChatService*> subscribers;
    };
    std::map<std::string, LocalChatService*> m_users;  // "version\nname" -> connection
    std::map<std::string, Channel> m_channels;         // "version\nchannel"
};

class LocalChatService final : public RealtimeChatService {
public:
    explicit LocalChatService(std::shared_ptr<LocalChatHub> hub = std::make_shared<LocalChatHub>());
    ~LocalChatService() override;  // Leaves quietly.

    void SetReachable(bool reachable) { m_reachable = reachable; }  // false: connecting fails.
    void DropConnection();                                          // Ends it as a network loss would.

    void Poll() override;
    bool Busy() const override { return !m_pending.empty(); }
    void SetGameVersion(std::string version) override { m_gameVersion = std::move(version); }
    bool Connect(const std::string& userName) override;
    void Disconnect() override;
    bool IsConnected() const override { return m_connected; }
    const std::string& UserName() const override { return m_userName; }
    bool Subscribe(const std::vector<std::string>& channels, int history) override;
    bool Unsubscribe(const std::vector<std::string>& channels) override;
    bool PublishMessage(const std::string& channel, const std::string& message) override;
    bool SendPrivateMessage(const std::string& to, const std::string& message) override;
    bool SetOnlineStatus(int status, const std::string& message) override;

private:
    void Queue(std::function<void()> fn) { m_pending.push_back(std::move(fn)); }
    std::string Key(const std::string& name) const { return m_gameVersion + "\n" + name; }
    void Leave();
    void End(DisconnectCause cause);

    std::shared_ptr<LocalChatHub> m_hub;
    std::deque<std::function<void()>> m_pending;
    std::string m_gameVersion;
    std::string m_userName;
    bool m_connecting = false;
    bool m_connected = false;
    bool m_reachable = true;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace Expo::Platform
