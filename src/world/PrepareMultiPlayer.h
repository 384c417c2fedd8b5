// Connects to the realtime service, names the local player, finds or creates the room
// of the zone being entered, reports presence to the live counter, and turns every
// connection failure into the one "Disconnected" popup that returns to the lobby.
//
// A join is wanted from PrepareNetworkAndJoinRoom until the room is joined, the zone is
// entered alone (StopJoining) or the connection ends. Service reports that arrive while
// no join is wanted (the return to the matchmaking server after leaving a room for a
// zone entered alone) join nothing, so the old zone's room is never rejoined.
#pragma once

#include <functional>
#include <string>

#include "platform/engine.h"
#include "platform/realtime.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts::App_Version_Check_Scene {
class SwitchScene;
}

namespace Zelvo::Project::Scripts::Multiplayer {

class PrepareMultiPlayer : public Expo::Platform::Component {
public:
    static constexpr double kConnectTimeoutSeconds = 20.0;

    Expo::Platform::RoomOptions roomOptions;  // built by SetCustomProperty
    int counter = 0;                          // room creations tried since the last join request
    std::function<void()> OnJoinedRoomCallback;
    Expo::Platform::Ref<Expo::Platform::UI::Text> statusText;  // optional
    std::string message;                                       // of the next disconnect popup
    std::string sceneName;                                     // room filter and room-name prefix
    Expo::Platform::Ref<App_Version_Check_Scene::SwitchScene> SwitchScene;
    Expo::Platform::RealtimeSettings realtimeSettings;  // the deployment's service settings

    void SetCustomProperty(const std::string& _sceneName);
    void PrepareNetworkAndJoinRoom(std::function<void()> callBack);
    void ShowPopup();
    // The zone is entered alone: no later service report joins a room for it.
    void StopJoining() { m_wantsRoom = false; }
    bool WantsRoom() const { return m_wantsRoom; }

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void CreateRoom();
    void UpdateFriendList();
    void GotoHome();
    void SendUserToMenu();
    void ConnectTimer();
    void SetStatus(const std::string& text);

    void OnConnectedToMaster();
    void OnJoinedLobby();
    void OnJoinRandomFailed(short code, const std::string& why);
    void OnCreateRoomFailed(short code, const std::string& why);
    void OnJoinedRoom();
    void OnDisconnected(Expo::Platform::DisconnectCause cause);

    bool m_wantsRoom = false;
    std::vector<Expo::Platform::Subscription> m_events;
};

}  // namespace Zelvo::Project::Scripts::Multiplayer
