/*
 * Keeps one process-wide slot with the current multiplayer service and falls back to an offline
 * service while the slot is empty, so Realtime::Service() has something to return either way. The
 * offline service remembers the names and the scene-sync flag it is given, but refuses connections
 * and room operations. A network view sends calls out through its own service or the current one,
 * and runs its registered handlers for calls handed to Receive().
 */
#include "platform/realtime.h"

#include <utility>

#include "platform/log.h"
#include "platform/voice_transport.h"

namespace Expo::Platform {
namespace {

// Never in a room: nothing is sent and nothing arrives.
class OfflineVoice final : public VoiceTransport {
public:
    bool SendVoiceFrame(std::span<const std::uint8_t>) override { return false; }
};

// The service in use when none is set: never connected, refuses every operation.
class OfflineRealtimeService final : public RealtimeService {
public:
    void Poll() override {}
    bool Busy() const override { return false; }

    bool ConnectUsingSettings(const RealtimeSettings&) override {
        Log::Warning("Realtime: no service configured; staying offline");
        return false;
    }
    void SetGameVersion(std::string version) override { m_gameVersion = std::move(version); }
    const std::string& GameVersion() const override { return m_gameVersion; }
    void SetNickName(std::string nickName) override { m_nickName = std::move(nickName); }
    const std::string& NickName() const override { return m_nickName; }
    bool IsConnected() const override { return false; }
    bool IsConnectedAndReady() const override { return false; }
    bool InRoom() const override { return false; }
    void Disconnect() override {}
    bool JoinLobby() override { return false; }
    bool JoinRandomRoom(const RoomProperties&, std::uint8_t) override { return false; }
    bool CreateRoom(const std::string&, const RoomOptions&) override { return false; }
    bool LeaveRoom() override { return false; }
    std::string CurrentRoomName() const override { return {}; }
    RoomProperties CurrentRoomProperties() const override { return {}; }
    std::vector<RealtimePlayer> PlayerListOthers() const override { return {}; }
    // The actor number stays 0, which means no player, since there is no room to number players
    // in.
    RealtimePlayer LocalPlayer() const override {
        RealtimePlayer p;
        p.nickName = m_nickName;
        p.isLocal = true;
        return p;
    }
    void SetAutomaticallySyncScene(bool on) override { m_sync = on; }
    bool AutomaticallySyncScene() const override { return m_sync; }
    void LoadLevel(const std::string& sceneName) override {
        Log::Warning("Realtime: no service configured; cannot load " + sceneName);
    }
    GameObject* Instantiate(const std::string&, glm::vec3, glm::quat) override { return nullptr; }
    void SendRpc(const NetworkView&, const std::string&, RpcTarget, std::vector<Json::Value>) override {}
    VoiceTransport& Voice() override { return m_voice; }

private:
    OfflineVoice m_voice;
    std::string m_gameVersion;
    std::string m_nickName;
    bool m_sync = false;
};

// Created on first use, so it can be reached during static initialisation of other files. The
// reference lets callers both read and replace the pointer; null means offline.
std::shared_ptr<RealtimeService>& CurrentSlot() {
    static std::shared_ptr<RealtimeService> current;
    return current;
}

// Kept apart from the slot, so a nickname set while offline is still there after another service
// was installed and removed. It is not passed on to the installed one.
RealtimeService& Offline() {
    static OfflineRealtimeService offline;
    return offline;
}

}  // namespace

// Without a service of its own, the view looks up the current one on each call, so a later
// SetService() takes effect here too.
void NetworkView::RPC(const std::string& method, RpcTarget target, std::vector<Json::Value> arguments) {
    RealtimeService& service = m_service != nullptr ? *m_service : Realtime::Service();
    service.SendRpc(*this, method, target, std::move(arguments));
}

// An empty handler keeps its entry in the map, but Receive() treats it like a missing one, so this
// also serves to switch a call off.
void NetworkView::RegisterRpc(std::string method, RpcHandler handler) {
    m_handlers[std::move(method)] = std::move(handler);
}

bool NetworkView::Receive(const RemoteCall& call) {
    const auto it = m_handlers.find(call.method);
    if (it == m_handlers.end() || !it->second) {
        Log::Warning("Realtime: no receiver for remote call " + call.method + " on view " +
                     std::to_string(m_viewId));
        return false;
    }
    // A copy: the handler may register or replace handlers, even its own.
    const RpcHandler handler = it->second;
    handler(call.arguments, call.sender);
    return true;
}

// The service pointer is not owned and must stay valid until the next assignment. Registered
// handlers are left alone, so they may be registered before or after this.
void NetworkView::AssignIdentity(int viewId, int ownerActor, bool isMine, RealtimeService* service) {
    m_service = service;
    m_viewId = viewId;
    m_ownerActor = ownerActor;
    m_isMine = isMine;
}

namespace Realtime {

// The slot gives up its share of the previous service. References obtained earlier from Service()
// do not keep that one alive.
void SetService(std::shared_ptr<RealtimeService> service) {
    CurrentSlot() = std::move(service);
}

RealtimeService& Service() {
    if (const auto& current = CurrentSlot()) {
        return *current;
    }
    return Offline();
}

// The previous service is copied before the slot changes, and the copy keeps it alive. Scopes must
// end in reverse order: if A is opened, then B, and A ends first, B's end would put A's service
// back.
ScopedService::ScopedService(std::shared_ptr<RealtimeService> service) : m_previous(CurrentSlot()) {
    CurrentSlot() = std::move(service);
}

// Also discards whatever SetService() installed during the scope.
ScopedService::~ScopedService() {
    CurrentSlot() = std::move(m_previous);
}

}  // namespace Realtime

}  // namespace Expo::Platform
