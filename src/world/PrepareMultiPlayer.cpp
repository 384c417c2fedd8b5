/*
 * Takes a zone from its scene name to a joined room through a chain of service reports, each
 * handler starting the next step. SetCustomProperty has to run first, since the match filter, the
 * room name and the options come from it; PrepareNetworkAndJoinRoom then connects, leaves the
 * current room or enters the lobby. From there the path is master server, lobby, random join, and
 * room creation when that join fails, until OnJoinedRoom runs the stored callback. m_wantsRoom
 * gates the joining steps, and the shared MultiplayerSceneHandler::sceneSwitchType tells
 * OnDisconnected whether a loss was planned.
 */
#include "world/PrepareMultiPlayer.h"

#include <chrono>
#include <cstdlib>
#include <random>

#include "app/AppManager.h"
#include "app/BackendRequest.h"
#include "app/PopupScript.h"
#include "app/SceneSearch.h"
#include "app/SwitchScene.h"
#include "app/UserInfo.h"
#include "chat/RoomChatManager.h"
#include "platform/log.h"
#include "platform/services.h"
#include "world/MultiplayerCounterManager.h"
#include "world/MultiplayerReferenceManager.h"
#include "world/MultiplayerSceneHandler.h"

namespace Zelvo::Project::Scripts::Multiplayer {

using namespace Expo::Platform;
using Menu_Scene::MultiplayerCounter::MultiplayerCounterManager;

namespace {

constexpr const char* kFailedToConnect = "Failed to connect. Please try again later.";
constexpr const char* kNotResponding = "Server is not responding. Please try again later.";
constexpr const char* kNoInternet = "No Internet Connection. Please try again.";

MultiplayerCounterManager* Counter() {
    MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance();
    return hub != nullptr ? hub->multiplayerCounterManager.get() : nullptr;
}

}  // namespace

void PrepareMultiPlayer::Start() {
    if (!SwitchScene) {
        SwitchScene = Core::FindInScene<App_Version_Check_Scene::SwitchScene>(*this);
    }
    // Armed once, from Start, and not per join request: the 20 s run however late
    // PrepareNetworkAndJoinRoom is called.
    Invoke(
        "ConnectTimer", [this] { ConnectTimer(); }, kConnectTimeoutSeconds);
}

void PrepareMultiPlayer::OnEnable() {
    RealtimeEvents& events = Realtime::Service().events();
    // Kept in m_events so that OnDisable can drop the whole set; otherwise enabling the component
    // again would add a second set of handlers and reports would be handled more than once.
    m_events.push_back(events.connectedToMaster.Subscribe([this] { OnConnectedToMaster(); }));
    m_events.push_back(events.joinedLobby.Subscribe([this] { OnJoinedLobby(); }));
    m_events.push_back(events.joinRandomFailed.Subscribe(
        [this](short code, const std::string& why) { OnJoinRandomFailed(code, why); }));
    m_events.push_back(events.createRoomFailed.Subscribe(
        [this](short code, const std::string& why) { OnCreateRoomFailed(code, why); }));
    m_events.push_back(events.joinedRoom.Subscribe([this] { OnJoinedRoom(); }));
    m_events.push_back(
        events.playerEnteredRoom.Subscribe([this](const RealtimePlayer&) { UpdateFriendList(); }));
    m_events.push_back(
        events.playerLeftRoom.Subscribe([this](const RealtimePlayer&) { UpdateFriendList(); }));
    m_events.push_back(
        events.disconnected.Subscribe([this](DisconnectCause cause) { OnDisconnected(cause); }));
}

void PrepareMultiPlayer::OnDisable() {
    m_events.clear();
}

void PrepareMultiPlayer::SetStatus(const std::string& text) {
    if (UI::Text* label = statusText.get()) {
        label->SetText(text);
    }
}

void PrepareMultiPlayer::SetCustomProperty(const std::string& _sceneName) {
    sceneName = _sceneName;
    roomOptions = RoomOptions();
    roomOptions.customRoomProperties = {{"Scene", sceneName}};
    // The same "Scene" key is the filter in OnJoinedLobby; it is listed for the lobby so that
    // random matching can see it.
    roomOptions.customRoomPropertiesForLobby = {"Scene"};
    roomOptions.isVisible = true;
    roomOptions.isOpen = true;
    roomOptions.maxPlayers = Core::AppManager::MAX_PLAYER_IN_NETWORK_ROOM;
    roomOptions.cleanupCacheOnLeave = true;
    Realtime::Service().SetAutomaticallySyncScene(false);
}

void PrepareMultiPlayer::PrepareNetworkAndJoinRoom(std::function<void()> callBack) {
    OnJoinedRoomCallback = std::move(callBack);
    counter = 0;
    // Set before any service call, because OnConnectedToMaster and OnJoinedLobby go on towards a
    // join only while it is true.
    m_wantsRoom = true;
    RealtimeService& service = Realtime::Service();
    if (const Auth_Scene::UserInfo* user = Auth_Scene::UserInfo::Instance()) {
        service.SetNickName(user->userInfoResponse.data.name);
    }
    if (service.IsConnected()) {
        // No join is started here: leaving brings the client back to the master server, and
        // OnConnectedToMaster goes on to the lobby since m_wantsRoom is still true. The mark makes
        // a connection lost on the way count as planned.
        if (service.InRoom()) {
            service.LeaveRoom();
            MultiplayerSceneHandler::sceneSwitchType = SceneSwitchType::MaxCcuHandling;
            return;
        }
        if (service.IsConnectedAndReady()) {
            service.JoinLobby();
            return;
        }
    } else {
        SetStatus("Connecting ..");
    }
    if (const Core::AppManager* app = Core::AppManager::Instance()) {
        service.SetGameVersion(app->gameVersion);
    }
    service.ConnectUsingSettings(realtimeSettings);
}

void PrepareMultiPlayer::OnConnectedToMaster() {
    if (MultiplayerCounterManager* live = Counter()) {
        live->IncreasePlayerCount();
    }
    SetStatus("Connected to master");
    if (m_wantsRoom) {
        Realtime::Service().JoinLobby();
    } else if (MultiplayerSceneHandler::sceneSwitchType == SceneSwitchType::MaxCcuHandling) {
        // Back at the matchmaking server after leaving a room for a zone entered alone: the
        // planned leave is over, and a later loss of the connection is a failure again.
        MultiplayerSceneHandler::sceneSwitchType = SceneSwitchType::None;
    }
}

void PrepareMultiPlayer::OnJoinedLobby() {
    RealtimeService& service = Realtime::Service();
    if (service.InRoom() || !m_wantsRoom) {
        return;
    }
    service.JoinRandomRoom({{"Scene", sceneName}}, Core::AppManager::MAX_PLAYER_IN_NETWORK_ROOM);
}

void PrepareMultiPlayer::OnJoinRandomFailed(short code, const std::string& why) {
    Log::Info("Random join failed (" + std::to_string(code) + "): " + why);
    if (!m_wantsRoom) {
        return;
    }
    // The counter is shared with OnCreateRoomFailed. A failed random join at 0 creates a room and
    // makes it 1; a failed creation at 1 tries again and makes it 2; the next failure finds 2 > 1,
    // resets the counter and shows the popup. That gives two creations before giving up.
    if (counter > 1) {
        counter = 0;
        ShowPopup();
        return;
    }
    CreateRoom();
    ++counter;
}

void PrepareMultiPlayer::OnCreateRoomFailed(short code, const std::string& why) {
    Log::Info("Room creation failed (" + std::to_string(code) + "): " + why);
    if (!m_wantsRoom) {
        return;
    }
    if (counter > 1) {
        counter = 0;
        SetStatus(kFailedToConnect);
        ShowPopup();
        return;
    }
    CreateRoom();
    ++counter;
}

void PrepareMultiPlayer::CreateRoom() {
    // Static, so it is seeded once per process. A draw of 42 for a scene "Park" asks for the room
    // "Park42"; a retry draws again and so rarely repeats the name that failed.
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, 9999);
    Realtime::Service().CreateRoom(sceneName + std::to_string(pick(generator)), roomOptions);
}

void PrepareMultiPlayer::OnJoinedRoom() {
    if (!m_wantsRoom) {
        // A join that was overtaken by an entry alone: the zone has no room, so leave it.
        Log::Warning("Joined a room no zone asked for; leaving it");
        MultiplayerSceneHandler::sceneSwitchType = SceneSwitchType::MaxCcuHandling;
        Realtime::Service().LeaveRoom();
        return;
    }
    // Cleared before the callback runs: the callback may start the next join, and clearing the
    // flag afterwards would cancel that request.
    m_wantsRoom = false;
    if (MultiplayerSceneHandler::sceneSwitchType == SceneSwitchType::MaxCcuHandling) {
        // The leave for this room change is over: a connection lost in the new room must
        // show the popup, not pass for the planned leave.
        MultiplayerSceneHandler::sceneSwitchType = SceneSwitchType::None;
    }
    SetStatus("");
    UpdateFriendList();
    RealtimeService& service = Realtime::Service();
    // Used when the user data gave no nick name. The remainder is 0 to 98: 1000 ticks give 1000 %
    // 99 = 10 and the name "user10".
    if (service.NickName().empty()) {
        const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
        service.SetNickName("user" + std::to_string(static_cast<long long>(ticks) % 99));
    }
    MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance();
    if (hub != nullptr) {
        Chat::ChatManager* chat = hub->chatManager.get();
        if (chat != nullptr && chat->isConnected) {
            chat->UpdateFriends();
        } else if (chat != nullptr) {
            // The chat name joins nick name and user id, as in "Ana//@-//17"; without user data
            // the part after the separator stays empty. It is set before Connect so that the
            // connection starts under it.
            std::string id;
            if (const Auth_Scene::UserInfo* user = Auth_Scene::UserInfo::Instance()) {
                id = std::to_string(user->userInfoResponse.data.id);
            }
            chat->PrepareForChat("Zelvo 2020");
            chat->SetUserName(service.NickName() + "//@-//" + id);
            chat->Connect();
        }
        hub->roomPlayerChanged.Raise();
        if (GameObject* voice = hub->voiceCanvas.get()) {
            voice->SetActive(true);
        }
    }
    if (OnJoinedRoomCallback) {
        // A copy: the callback may start the next join, which replaces the stored one.
        const std::function<void()> callback = OnJoinedRoomCallback;
        callback();
    }
}

void PrepareMultiPlayer::UpdateFriendList() {
    if (MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance()) {
        hub->roomPlayerChanged.Raise();
        if (Chat::ChatManager* chat = hub->chatManager.get()) {
            // Rebuilt whole even while the chat is offline, so the list is there when it connects.
            // An inactive player keeps an empty entry, so positions still match PlayerListOthers:
            // an active Ana and an inactive Ben give {"Ana", ""}.
            chat->friendsList.clear();
            for (const RealtimePlayer& p : Realtime::Service().PlayerListOthers()) {
                chat->friendsList.push_back(p.isInactive ? std::string() : p.nickName);
            }
            if (chat->isConnected) {
                chat->UpdateFriends();
            }
        }
    }
}

void PrepareMultiPlayer::OnDisconnected(DisconnectCause cause) {
    Log::Info("Realtime service disconnected (cause " + std::to_string(static_cast<int>(cause)) + ")");
    m_wantsRoom = false;
    if (MultiplayerCounterManager* live = Counter()) {
        live->DecreasePlayerCount();
    }
    // MaxCcuHandling excuses one loss and is then cleared; Home is left set, so losses on the way
    // to the menu stay silent; None goes on to the popup.
    switch (MultiplayerSceneHandler::sceneSwitchType) {
        case SceneSwitchType::MaxCcuHandling:
            MultiplayerSceneHandler::sceneSwitchType = SceneSwitchType::None;
            return;
        case SceneSwitchType::Home:
            return;
        case SceneSwitchType::None:
            break;
    }
    message = Services::TheDevice().IsNetworkReachable() ? kNotResponding : kNoInternet;
    ShowPopup();
}

void PrepareMultiPlayer::ShowPopup() {
    if (message.empty()) {
        message = kFailedToConnect;
    }
    Core::PopupScript::ShowPopup("Basic Popup", "Disconnected", message,
                                 WhileAlive(*this, [this] { GotoHome(); }));
}

void PrepareMultiPlayer::GotoHome() {
    Invoke(
        "SendUserToMenu", [this] { SendUserToMenu(); }, 1.0);
}

void PrepareMultiPlayer::SendUserToMenu() {
    if (App_Version_Check_Scene::SwitchScene* switcher = SwitchScene.get()) {
        switcher->SwitchToScene("Menu Scene");
    } else {
        Log::Error("No scene switcher to return to the lobby");
    }
}

void PrepareMultiPlayer::ConnectTimer() {
    MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance();
    // A missing hub counts as not connected, so the timeout still takes effect. The message is set
    // before ShowPopup because the popup's text is read from it.
    if (hub != nullptr && hub->isMultiplayerConnected) {
        return;
    }
    message = kNotResponding;
    ShowPopup();
    CancelInvoke("ConnectTimer");
    Realtime::Service().Disconnect();
}

}  // namespace Zelvo::Project::Scripts::Multiplayer
