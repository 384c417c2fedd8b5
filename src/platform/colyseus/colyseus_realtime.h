// The realtime multiplayer service on a Colyseus 0.16 server: rooms of type
// "zone", found and created through the engine's HTTP matchmaking and joined
// over its room WebSocket (see colyseus_room.h and the realtime protocol notes
// in docs/REALTIME.md).
//
// The engine has no lasting connection to its matchmaker, so "connected to the
// matchmaking server" means the service answered over HTTP; a room is one
// socket. A lost room socket, or a matchmaking request that gets no answer,
// ends the connection (disconnected with ServerTimeout). Lobbies are local:
// JoinLobby only reports joinedLobby.
//
// Random joins match on the room property "Scene" and the game version (the
// server's filter); other expected properties and the expected capacity are
// not sent. A room is always visible and open, and always drops a leaver's
// buffered calls and objects.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/colyseus/colyseus_room.h"
#include "platform/engine/ref.h"
#include "platform/http.h"
#include "platform/realtime.h"
#include "platform/websocket.h"

namespace Expo::Platform {

namespace Colyseus {
struct Frame;
}  // namespace Colyseus

using ColyseusRealtimeOptions = ColyseusOptions;

class ColyseusRealtimeService final : public RealtimeService {
public:
    explicit ColyseusRealtimeService(ColyseusRealtimeOptions options);
    ~ColyseusRealtimeService() override;  // Leaves its room without raising anything.

    void Poll() override;
    bool Busy() const override;

    bool ConnectUsingSettings(const RealtimeSettings& settings) override;
    void SetGameVersion(std::string version) override { m_gameVersion = std::move(version); }
    const std::string& GameVersion() const override { return m_gameVersion; }
    void SetNickName(std::string nickName) override { m_nickName = std::move(nickName); }
    const std::string& NickName() const override { return m_nickName; }
    bool IsConnected() const override;
    bool IsConnectedAndReady() const override;
    bool InRoom() const override { return m_state == State::InRoom; }
    void Disconnect() override;

    bool JoinLobby() override;
    bool JoinRandomRoom(const RoomProperties& expectedProperties, std::uint8_t expectedMaxPlayers) override;
    bool CreateRoom(const std::string& roomName, const RoomOptions& options) override;
    bool LeaveRoom() override;
    std::string CurrentRoomName() const override;
    RoomProperties CurrentRoomProperties() const override;
    std::vector<RealtimePlayer> PlayerListOthers() const override;
    RealtimePlayer LocalPlayer() const override;

    void SetAutomaticallySyncScene(bool on) override { m_syncScene = on; }
    bool AutomaticallySyncScene() const override { return m_syncScene; }
    void LoadLevel(const std::string& sceneName) override;

    GameObject* Instantiate(const std::string& templateName, glm::vec3 position, glm::quat rotation) override;
    void SendRpc(const NetworkView& view, const std::string& method, RpcTarget target,
                 std::vector<Json::Value> arguments) override;
    VoiceTransport& Voice() override;

private:
    enum class State { Disconnected, Connecting, OnMaster, InLobby, Joining, InRoom, Leaving };
    enum class Ending { None, Leave, Disconnect };  // what this client asked for while in a room
    class RoomVoice;

    void Queue(std::function<void()> fn);
    bool CanMatchmake() const { return m_state == State::OnMaster || m_state == State::InLobby; }
    void StartSeat(const std::string& method, bool create, Json::Value options);
    void OnRoomMessage(const Colyseus::Frame& frame);
    void OnWelcome(const Json::Value& body);
    void OnRoomClosed();
    void ExitRoom();
    void EndConnection(DisconnectCause cause);
    void BuildCopy(const Json::Value& object);
    void DeliverCall(const Json::Value& call);
    void DestroyView(int viewId);
    void DestroyViewsOf(int ownerActor);
    bool SendMessage(const std::string& type, const Json::Value& body);
    RealtimePlayer PlayerFor(int actor) const;

    ColyseusRealtimeOptions m_options;
    std::string m_httpBase;
    State m_state = State::Disconnected;
    Ending m_ending = Ending::None;
    HttpRequestId m_probe = 0;
    Colyseus::SeatPump m_pump;
    std::unique_ptr<Colyseus::Seat> m_seat;
    std::unique_ptr<RoomVoice> m_voice;

    std::string m_roomName;
    RoomProperties m_roomProperties;
    int m_actor = 0;
    int m_nextViewSerial = 1;
    std::vector<RealtimePlayer> m_others;  // join order
    std::map<int, Ref<NetworkView>> m_views;

    RealtimeSettings m_settings;
    std::string m_gameVersion;
    std::string m_nickName;
    bool m_syncScene = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace Expo::Platform
