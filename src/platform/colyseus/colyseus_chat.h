// The realtime chat service on a Colyseus 0.16 server: one room of type "chat"
// per game version, joined under the chat user name (the service binds the name
// to the connection and stamps it on everything it delivers).
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/colyseus/colyseus_room.h"
#include "platform/http.h"
#include "platform/realtime_chat.h"
#include "platform/websocket.h"

namespace Expo::Platform {

namespace Colyseus {
struct Frame;
}  // namespace Colyseus

using ColyseusChatOptions = ColyseusOptions;

class ColyseusChatService final : public RealtimeChatService {
public:
    explicit ColyseusChatService(ColyseusChatOptions options);
    ~ColyseusChatService() override;  // Leaves without raising anything.

    void Poll() override;
    bool Busy() const override;

    void SetGameVersion(std::string version) override { m_gameVersion = std::move(version); }
    bool Connect(const std::string& userName) override;
    void Disconnect() override;
    bool IsConnected() const override { return m_state == State::Connected; }
    const std::string& UserName() const override { return m_userName; }
    bool Subscribe(const std::vector<std::string>& channels, int history) override;
    bool Unsubscribe(const std::vector<std::string>& channels) override;
    bool PublishMessage(const std::string& channel, const std::string& message) override;
    bool SendPrivateMessage(const std::string& to, const std::string& message) override;
    bool SetOnlineStatus(int status, const std::string& message) override;

private:
    enum class State { Disconnected, Connecting, Connected, Leaving };

    void OnMessage(const Colyseus::Frame& frame);
    void End(DisconnectCause cause);
    bool Send(const std::string& type, const Json::Value& body);

    ColyseusChatOptions m_options;
    State m_state = State::Disconnected;
    Colyseus::SeatPump m_pump;
    std::unique_ptr<Colyseus::Seat> m_seat;
    std::string m_gameVersion;
    std::string m_userName;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace Expo::Platform
