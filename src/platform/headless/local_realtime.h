// An in-process realtime service for tests and scripted runs.
//
// Clients that share one LocalRealtimeHub see each other's rooms, players,
// networked objects and remote calls; a client with a hub of its own plays alone.
// Everything a client asks for is decided and delivered on its next Poll() (the
// engine's I/O phase), in request order: joins are matched at that moment, against
// the rooms that exist then. Calls to other clients reach them on their next Poll().
//
// Remote calls follow the target: All and AllBuffered reach every copy, this
// client's own one included (on the next Poll, not at once); Others every other
// client's copy. Buffered calls reach players who join later until their sender
// leaves (with cleanupCacheOnLeave). Networked objects are built from engine
// templates on every client of the room, late joiners included; leaving a room
// destroys this client's copies, and the leaver's objects on the other clients
// when the room cleans up after leavers.
//
// Test controls: SetReachable(false) makes connecting fail (disconnected with
// ExceptionOnConnect); HoldEvents(true) keeps every outcome waiting (a leave whose
// report never comes); DropConnection() ends the connection as a network loss would.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/ref.h"
#include "platform/realtime.h"

namespace Expo::Platform {

class LocalRealtimeService;

// The shared matchmaking state of a set of local clients.
class LocalRealtimeHub {
public:
    struct RoomInfo {
        std::string name;
        RoomProperties properties;
        std::size_t playerCount = 0;
        std::uint8_t maxPlayers = 0;
        bool isOpen = true;
        bool isVisible = true;
    };
    std::vector<RoomInfo> Rooms() const;  // Rooms that exist now, in creation order.

private:
    friend class LocalRealtimeService;
    struct BufferedCall {
        int viewId;
        int senderActor;
        RemoteCall call;
        std::uint64_t sequence = 0;  // order among the room's calls and objects
    };
    struct NetObject {
        std::uint64_t sequence = 0;
        int viewId;
        int ownerActor;
        std::string templateName;
        glm::vec3 position;
        glm::quat rotation;
    };
    struct Room {
        std::string name;
        std::string gameVersion;  // of its creator
        RoomOptions options;
        std::vector<LocalRealtimeService*> members;  // join order
        std::vector<BufferedCall> buffered;
        std::vector<NetObject> objects;
        int nextActor = 1;
        std::uint64_t nextSequence = 1;
    };
    std::vector<std::shared_ptr<Room>> m_rooms;
};

class LocalRealtimeService final : public RealtimeService {
public:
    explicit LocalRealtimeService(
        std::shared_ptr<LocalRealtimeHub> hub = std::make_shared<LocalRealtimeHub>());
    ~LocalRealtimeService() override;  // Leaves its room quietly; the others see it leave.

    // ---- Test controls.
    void SetReachable(bool reachable) { m_reachable = reachable; }  // false: connecting fails.
    void HoldEvents(bool hold) { m_hold = hold; }                   // true: outcomes wait until released.
    void DropConnection(DisconnectCause cause = DisconnectCause::ServerTimeout);  // Loses the connection.
    const std::vector<std::string>& Operations() const { return m_operations; }   // Requests made, in order.
    const RealtimeSettings& LastSettings() const { return m_settings; }           // Of the latest connect.
    std::size_t PendingCount() const { return m_pending.size(); }  // Outcomes not yet delivered.

    // ---- RealtimeService.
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
    VoiceTransport& Voice() override;  // Frames reach the other clients of the room on their next Poll().

private:
    class LocalVoice;
    enum class State { Disconnected, Connecting, OnMaster, InLobby, InRoom, Leaving };
    using Room = LocalRealtimeHub::Room;

    void Queue(std::function<void()> fn);
    bool CanMatchmake() const { return m_state == State::OnMaster || m_state == State::InLobby; }
    void EnterRoom(const std::shared_ptr<Room>& room);
    void ExitRoom(bool notifySelf);
    void EndConnection(DisconnectCause cause);
    void BuildCopy(const LocalRealtimeHub::NetObject& object);
    void DeliverCall(int viewId, const RemoteCall& call);
    void DestroyViewsOf(int ownerActor);
    RealtimePlayer PlayerOf(const LocalRealtimeService& member) const;

    std::shared_ptr<LocalRealtimeHub> m_hub;
    std::unique_ptr<LocalVoice> m_voice;
    std::shared_ptr<Room> m_room;
    State m_state = State::Disconnected;
    int m_actor = 0;
    int m_nextViewSerial = 1;
    std::map<int, Ref<NetworkView>> m_views;
    std::deque<std::function<void()>> m_pending;
    std::vector<std::string> m_operations;
    RealtimeSettings m_settings;
    std::string m_gameVersion;
    std::string m_nickName;
    bool m_reachable = true;
    bool m_hold = false;
    bool m_syncScene = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace Expo::Platform
