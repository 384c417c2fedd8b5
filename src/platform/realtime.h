// The realtime multiplayer service: a connection to the service's matchmaking
// server, a lobby, rooms of a few players each, the local player's nickname,
// networked objects built from named templates, and remote calls between them.
//
// Everything runs on the main loop. Operations that talk to the service return at
// once (true: the request was accepted; false: it cannot be made in this state, and
// nothing will follow); their outcome arrives later as one of the events, raised
// from Poll(), which the engine calls in its I/O phase (register the service with
// Engine::AddIoSource). Events are never raised from inside an operation.
//
// Usual flow:
//     ConnectUsingSettings -> connectedToMaster -> JoinLobby -> joinedLobby
//     -> JoinRandomRoom -> joinedRoom | joinRandomFailed -> CreateRoom -> joinedRoom | createRoomFailed
//     LeaveRoom -> leftRoom -> connectedToMaster (back at the matchmaking server)
//     Disconnect -> leftRoom (when in a room) -> disconnected
//
// Install the service (Realtime::SetService) before the first scene loads: components
// subscribe to the events of the service that is current when they become active.
//
// Remote calls travel on a NetworkView (a component of every networked object):
// the receiving views run the handler registered under the call's name, with the
// arguments and the player that sent the call.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/runtime.h"
#include "platform/json.h"

namespace Expo::Platform {

class GameObject;
class NetworkView;
class VoiceTransport;

// The application's service settings (deployment settings, never built in).
struct RealtimeSettings {
    std::string appId;
    std::string region;
    std::string server;  // address of the service
    std::string protocol;
};

using RoomProperties = std::map<std::string, std::string>;

struct RoomOptions {
    RoomProperties customRoomProperties;                    // Properties of the room.
    std::vector<std::string> customRoomPropertiesForLobby;  // Those that random joins may filter on.
    bool isVisible = true;                                  // Listed in the lobby (random joins find it).
    bool isOpen = true;                                     // Accepts new players.
    std::uint8_t maxPlayers = 0;                            // 0: no limit.
    bool cleanupCacheOnLeave = true;  // A leaving player's buffered calls and objects go with it.
};

struct RealtimePlayer {
    int actorNumber = 0;  // Unique in the room; 0 for no player.
    std::string nickName;
    bool isInactive = false;  // Still in the room but not connected.
    bool isLocal = false;     // This client's own player.
};

enum class RpcTarget {
    All,          // Every player in the room, this client included.
    Others,       // Every other player.
    AllBuffered,  // Every player, and every player who joins later (until the sender leaves).
};

enum class DisconnectCause {
    None,
    DisconnectByClientLogic,  // Disconnect() was called.
    ExceptionOnConnect,       // The service could not be reached.
    ServerTimeout,            // The connection was lost.
    DisconnectByServerLogic,  // The service closed the connection.
    MaxCcuReached,            // The service is full.
};

// The standard error codes of failed joins and creations.
namespace RealtimeErrorCode {
constexpr short NoRandomMatchFound = 32760;
constexpr short GameIdAlreadyExists = 32766;
constexpr short GameFull = 32765;
constexpr short GameClosed = 32764;
}  // namespace RealtimeErrorCode

struct RemoteCall {
    std::string method;
    std::vector<Json::Value> arguments;
    RealtimePlayer sender;
};

// The service's notifications; each is raised from Poll() only.
struct RealtimeEvents {
    Event<> connectedToMaster;                   // Connected (again) to the matchmaking server.
    Event<> joinedLobby;                         // In the default lobby.
    Event<short, std::string> joinRandomFailed;  // No room matched (code, message).
    Event<short, std::string> createRoomFailed;  // The room could not be created (code, message).
    Event<> joinedRoom;                          // In a room (created or joined).
    Event<> leftRoom;                            // Out of the room (LeaveRoom, or Disconnect while in one).
    Event<const RealtimePlayer&> playerEnteredRoom;  // Another player joined this client's room.
    Event<const RealtimePlayer&> playerLeftRoom;     // Another player left this client's room.
    Event<DisconnectCause> disconnected;             // The connection ended (also after a failed connect).
};

class RealtimeService : public IoSource {
public:
    ~RealtimeService() override = default;

    RealtimeEvents& events() { return m_events; }  // Subscribe here.

    // ---- Connection.
    virtual bool ConnectUsingSettings(const RealtimeSettings& settings) = 0;  // Starts connecting.
    virtual void SetGameVersion(
        std::string version) = 0;  // Rooms of other versions never meet; set before connecting.
    virtual const std::string& GameVersion() const = 0;  // As set.
    virtual void SetNickName(std::string nickName) = 0;  // The local player's name, seen by the others.
    virtual const std::string& NickName() const = 0;     // As set; empty before.
    virtual bool IsConnected() const = 0;                // A connection exists (maybe still setting up).
    virtual bool IsConnectedAndReady() const = 0;        // Connected and able to take operations.
    virtual bool InRoom() const = 0;                     // In a room now.
    virtual void Disconnect() = 0;                       // Ends the connection (leftRoom first if in a room).

    // ---- Matchmaking.
    virtual bool JoinLobby() = 0;  // Joins the default lobby.
    // Joins a random open, visible room of the same game version whose lobby-listed properties
    // equal every expected one; full rooms are skipped. The expected capacity is a hint the
    // services do not filter on (rooms of one scene all have the app's one capacity).
    virtual bool JoinRandomRoom(const RoomProperties& expectedProperties,
                                std::uint8_t expectedMaxPlayers) = 0;
    virtual bool CreateRoom(const std::string& roomName,
                            const RoomOptions& options) = 0;   // Creates and joins.
    virtual bool LeaveRoom() = 0;                              // Leaves the current room.
    virtual std::string CurrentRoomName() const = 0;           // Empty outside a room.
    virtual RoomProperties CurrentRoomProperties() const = 0;  // Empty outside a room.
    virtual std::vector<RealtimePlayer> PlayerListOthers()
        const = 0;                                   // Other players, in the service's order.
    virtual RealtimePlayer LocalPlayer() const = 0;  // This client's player.

    // ---- Scenes.
    virtual void SetAutomaticallySyncScene(bool on) = 0;       // Follow the room master's scene loads.
    virtual bool AutomaticallySyncScene() const = 0;           // As set; false by default.
    virtual void LoadLevel(const std::string& sceneName) = 0;  // Loads a single scene through the service.

    // ---- Networked objects and remote calls.
    // Builds the named template (engine templates) as this client's networked object
    // and announces it to the room; null when the template is unknown or not in a room.
    virtual GameObject* Instantiate(const std::string& templateName, glm::vec3 position,
                                    glm::quat rotation) = 0;
    virtual void SendRpc(const NetworkView& view, const std::string& method, RpcTarget target,
                         std::vector<Json::Value> arguments) = 0;  // Delivers a call to the view's copies.

    // ---- Voice.
    virtual VoiceTransport& Voice() = 0;  // The carrier of voice frames in this client's current room.

private:
    RealtimeEvents m_events;
};

// Network identity of a networked object: its view id and owner, and the receiver of
// remote calls addressed to it. The service sets it up when it builds the object.
class NetworkView final : public Component {
public:
    using RpcHandler =
        std::function<void(const std::vector<Json::Value>& arguments, const RealtimePlayer& sender)>;

    int viewID() const { return m_viewId; }                // 0 until the service assigned one.
    int ownerActorNumber() const { return m_ownerActor; }  // The owning player's actor number.
    bool IsMine() const { return m_isMine; }               // Owned by this client.

    // Sends a call to this object's copies through the service that built it (or the current one).
    void RPC(const std::string& method, RpcTarget target, std::vector<Json::Value> arguments = {});
    void RegisterRpc(std::string method, RpcHandler handler);  // Receiver of calls of that name (replaces).
    bool Receive(const RemoteCall& call);  // Runs the handler; false (logged) when none is registered.

    // For services: the identity, and the service that carries its calls (null: the
    // current one). A service that goes away first must call this again with null.
    void AssignIdentity(int viewId, int ownerActor, bool isMine, RealtimeService* service);

private:
    RealtimeService* m_service = nullptr;
    int m_viewId = 0;
    int m_ownerActor = 0;
    bool m_isMine = false;
    std::map<std::string, RpcHandler, std::less<>> m_handlers;
};

// The process-wide service that components use.
namespace Realtime {
// Replaces the current service (null: an offline one that never connects).
void SetService(std::shared_ptr<RealtimeService> service);
RealtimeService& Service();  // The current service; an offline one when none is set.

// Installs a service for its lifetime and puts the previous one back (tests).
class ScopedService {
public:
    explicit ScopedService(std::shared_ptr<RealtimeService> service);
    ~ScopedService();
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    std::shared_ptr<RealtimeService> m_previous;
};
}  // namespace Realtime

}  // namespace Expo::Platform
