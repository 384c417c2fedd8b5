/*
 * Switches scenes by one of two paths. A request outside a room loads at once through the
 * SceneLoadManager; inside a room it records the target and the Home switch type, disconnects, and
 * lets the left-room event finish the load. The component must stay enabled until that event,
 * since OnDisable drops the subscription. Opening the shared world is separate: a connectivity
 * check, the loader panel, then a delayed level load by the realtime service.
 */
#include "app/SwitchScene.h"

#include "app/InternetChecker.h"
#include "app/SceneLoadManager.h"
#include "app/SceneSearch.h"
#include "app/UiManagerSceneLoad.h"
#include "chat/VoiceManager.h"
#include "platform/log.h"
#include "platform/realtime.h"
#include "world/MultiplayerSceneHandler.h"

namespace Zelvo::Project::Scripts::App_Version_Check_Scene {

using namespace Expo::Platform;
using Multiplayer::MultiplayerSceneHandler;
using Multiplayer::SceneSwitchType;

namespace {
constexpr const char* kBaseScene = "MultiplayerBaseScene";
}

void SwitchScene::Start() {
    m_sceneLoadManager = Core::FindInScene<Core::SceneLoadManager>(*this);
    internetChecker = Core::FindInScene<Core::InternetChecker>(*this);
}

void SwitchScene::OnEnable() {
    m_leftRoom = Realtime::Service().events().leftRoom.Subscribe([this] { OnLeftRoom(); });
}

void SwitchScene::OnDisable() {
    m_leftRoom.Reset();
}

// Searches again while the reference is empty, so a call made before Start has run can still find
// the loader.
Core::SceneLoadManager* SwitchScene::Loader() {
    if (!m_sceneLoadManager) {
        m_sceneLoadManager = Core::FindInScene<Core::SceneLoadManager>(*this);
    }
    return m_sceneLoadManager.get();
}

void SwitchScene::SwitchToScene(const std::string& name) {
    // Stored first, because GotoMenu reads the target from here, possibly much later from
    // OnLeftRoom; a second request before then replaces it.
    sceneName = name;
    if (auto* voice = Core::FindInScene<Voice::VoiceManager>(*this)) {
        Destroy(&voice->gameObject());
    }
    RealtimeService& realtime = Realtime::Service();
    if (!realtime.InRoom()) {
        GotoMenu();
        return;
    }
    // Set before disconnecting, so the type is in place when the left-room event arrives;
    // OnLeftRoom ignores the event for any other type.
    MultiplayerSceneHandler::sceneSwitchType = SceneSwitchType::Home;
    realtime.Disconnect();
}

void SwitchScene::OnLeftRoom() {
    if (MultiplayerSceneHandler::sceneSwitchType == SceneSwitchType::Home) {
        GotoMenu();
    }
}

void SwitchScene::GotoMenu() {
    if (Core::SceneLoadManager* loader = Loader()) {
        loader->HandleSceneLoad(sceneName, false);
    } else {
        Log::Error("SwitchScene: no SceneLoadManager in the scene; cannot load " + sceneName);
    }
}

void SwitchScene::LoadMultiplayerBaseScene() {
    if (!internetChecker) {
        internetChecker = Core::FindInScene<Core::InternetChecker>(*this);
    }
    // With no checker found the load goes ahead; only a checker that reports no connection stops
    // it.
    if (Core::InternetChecker* checker = internetChecker.get();
        checker != nullptr && !checker->InternetAvailable()) {
        checker->CheckInternetReachAbility();
        return;
    }
    if (Core::SceneLoadManager* loader = Loader()) {
        if (Core::UiManagerSceneLoad* ui = loader->LoaderUi()) {
            ui->ShowUiPanel();
        }
    }
    Invoke(
        "LoadBaseNetworkScene", [this] { LoadBaseNetworkScene(); }, 0.5);
}

void SwitchScene::LoadBaseNetworkScene() {
    Realtime::Service().LoadLevel(kBaseScene);
}

}  // namespace Zelvo::Project::Scripts::App_Version_Check_Scene
