/*
 * Carries a zone entry through a chain of callbacks and timers that ends with one avatar standing
 * in the zone. The members hold the state of the entry under way: LoadZone resets them,
 * PrepareForZone settles whether the zone is shared, and SpawnCharacter and HideLoaderUi act on
 * the result. Handles to the avatar, canvases, camera and counter are kept in the hub, which other
 * world components read too, so they are filled and cleared in step with the entry. The
 * application events at the end keep the live count in line with whether the visitor is present.
 */
#include "world/MultiplayerSceneHandler.h"

#include <random>

#include "app/AppManager.h"
#include "app/BackendRequest.h"
#include "app/PopupScript.h"
#include "app/SceneLoadManager.h"
#include "app/UiManagerSceneLoad.h"
#include "platform/log.h"
#include "platform/realtime.h"
#include "world/CameraController.h"
#include "world/CharacterTriggerController.h"
#include "world/MultiplayerCounterInfo.h"
#include "world/MultiplayerCounterManager.h"
#include "world/MultiplayerReferenceManager.h"
#include "world/PlayerController.h"
#include "world/PrepareMultiPlayer.h"
#include "world/SwitchAdditiveScenes.h"
#include "world/UiManagerMultiplayer.h"

namespace Zelvo::Project::Scripts::Multiplayer {

using namespace Expo::Platform;

namespace {

MultiplayerReferenceManager* Hub() {
    return MultiplayerReferenceManager::Instance();
}

void SetObjectActive(const Ref<GameObject>& object, bool active) {
    if (GameObject* o = object.get()) {
        o->SetActive(active);
    }
}

void HideView(const Ref<UI::UIView>& view) {
    if (UI::UIView* v = view.get()) {
        v->Hide();
    }
}

}  // namespace

void MultiplayerSceneHandler::Awake() {
    m_prepareMultiPlayerForScenes = GetComponent<PrepareMultiPlayer>();
    Realtime::Service().SetAutomaticallySyncScene(false);
    // The wanted zone is copied once; later zone changes touch only the copy, and the static keeps
    // the value it had when the world opened.
    m_zoneName = initialAdditiveScene;
    // The world opens with its first zone load: a leave of an earlier visit (the lobby button
    // sets Home) is over, and a lost connection in this visit must show the popup.
    sceneSwitchType = SceneSwitchType::None;
}

void MultiplayerSceneHandler::Start() {
    Invoke(
        "AddInitialScene", [this] { AddInitialScene(); }, 1.0);
}

void MultiplayerSceneHandler::Update() {
    m_tweens.Update(static_cast<float>(Time::deltaTime()));
}

void MultiplayerSceneHandler::AddInitialScene() {
    if (SwitchAdditiveScenes* zones = switchAdditiveScenes.get()) {
        zones->AddNewScene(m_zoneName, [this] { ZoneLoaded(); });
    }
}

// Resets everything that belongs to the zone being left before the scene switch starts, because
// the rest of the entry runs later from callbacks and reads these members.
void MultiplayerSceneHandler::LoadZone(const std::string& zoneName, bool connectToNetwork) {
    sceneSwitchType = SceneSwitchType::None;
    MultiplayerReferenceManager* hub = Hub();
    if (hub != nullptr) {
        if (GameObject* old = hub->player.get()) {
            // additiveSceneType still describes the zone being left, since PrepareForZone updates
            // it only after the next zone has loaded. A local avatar belongs to no room, so
            // nothing else would remove it and it is destroyed here.
            if (additiveSceneType == AdditiveSceneType::NonNetworkScene) {
                Destroy(old);
            } else if (auto* triggers = old->GetComponent<CharacterTriggerController>()) {
                // The networked avatar stays until its room is left, which happens after the
                // next zone has loaded: it must not open that zone's views meanwhile.
                triggers->SetEnabled(false);
            }
        }
        // With the hub's reference empty, a lookup during the switch finds no avatar instead of
        // the old one. SpawnCharacter fills it again.
        hub->player.Reset();
    }
    // Must be false before the new zone reports back, or SpawnCharacter would take the old avatar
    // for this entry's and return without creating one.
    m_spawned = false;
    m_zoneName = zoneName;
    // This is only a wish: PrepareForZone turns it to false when the live-user limit is reached.
    m_connectToNetwork = connectToNetwork;
    SetSceneChangeEnvironment();
    if (SwitchAdditiveScenes* zones = switchAdditiveScenes.get()) {
        zones->SwitchToNewScene(zoneName, [this] { ZoneLoaded(); });
    }
}

void MultiplayerSceneHandler::SetSceneChangeEnvironment() {
    if (MultiplayerReferenceManager* hub = Hub()) {
        SetObjectActive(hub->voiceCanvas, false);
        SetObjectActive(hub->controllerCanvas, false);
        SetObjectActive(hub->rotatePanel, false);
    }
}

// Shared end of both loading paths, the first zone's and every later switch, so the two continue
// in the same way.
void MultiplayerSceneHandler::ZoneLoaded() {
    Invoke(
        "GetCCUCounter", [this] { GetCCUCounter(); }, 2.5);
}

// Both callbacks lead to PrepareForZone, so the entry goes on whichever of them is called. Without
// a counter the step is skipped and the entry continues at once.
void MultiplayerSceneHandler::GetCCUCounter() {
    MultiplayerReferenceManager* hub = Hub();
    auto* counter = hub != nullptr ? hub->multiplayerCounterManager.get() : nullptr;
    if (counter == nullptr) {
        PrepareForZone();
        return;
    }
    counter->CurrentMultiPlayerCount(WhileAlive(*this, [this] { PrepareForZone(); }),
                                     WhileAlive(*this, [this] { PrepareForZone(); }));
}

// Settles how the zone is entered. From here exactly one path is started: the room join, which
// spawns in its callback, or the timed local spawn.
void MultiplayerSceneHandler::PrepareForZone() {
    MultiplayerReferenceManager* hub = Hub();
    Core::AppManager* app = Core::AppManager::Instance();
    // When the counter info is missing, currentCCU keeps its earlier value and the limit check
    // below works with that.
    if (hub != nullptr && app != nullptr && hub->multiplayerCounterInfo) {
        app->currentCCU = hub->multiplayerCounterInfo->multiPlayerCounterResponse.data;
    }
    if (hub != nullptr && hub->uiManagerMultiplayer) {
        hub->uiManagerMultiplayer->SetMultiplayerUi();
    }
    // Reaching the limit already counts as full: with maxCCU at 100, a count of 99 still joins a
    // room and a count of 100 enters alone. Without an AppManager no limit applies.
    if (app != nullptr && app->currentCCU >= app->maxCCU) {
        m_connectToNetwork = false;
        additiveSceneType = AdditiveSceneType::NonNetworkScene;
    }
    if (m_connectToNetwork) {
        additiveSceneType = AdditiveSceneType::NetworkScene;
        StartConnectingToNetwork(m_zoneName);
        return;
    }
    RealtimeService& service = Realtime::Service();
    if (PrepareMultiPlayer* prepare = m_prepareMultiPlayerForScenes.get()) {
        // Joining is stopped before the room is checked, so that an attempt still under way does
        // not bring the visitor into a room after the choice to enter alone.
        prepare->StopJoining();
    }
    if (service.InRoom()) {
        service.LeaveRoom();
        sceneSwitchType = SceneSwitchType::MaxCcuHandling;
    }
    Invoke(
        "SpawnCharacter", [this] { SpawnCharacter(); }, 2.0);
}

void MultiplayerSceneHandler::StartConnectingToNetwork(const std::string& filterParam) {
    if (sceneLoadManager && sceneLoadManager->LoaderUi() && sceneLoadManager->LoaderUi()->loadCircle) {
        sceneLoadManager->LoaderUi()->loadCircle->Show();
    }
    PrepareMultiPlayer* prepare = m_prepareMultiPlayerForScenes.get();
    if (prepare == nullptr) {
        Log::Error("No PrepareMultiPlayer beside the zone handler");
        return;
    }
    // The zone name has to be set before the join starts, because it is what the room is chosen
    // by.
    prepare->SetCustomProperty(filterParam);
    // The avatar is created from the callback and not right after this call, since a networked
    // avatar needs the joined room.
    prepare->PrepareNetworkAndJoinRoom(WhileAlive(*this, [this] { SpawnCharacter(); }));
}

// Last step of both entry paths. Each early return leaves m_spawned false, so EntryInProgress
// stays true and a later call may still spawn.
void MultiplayerSceneHandler::SpawnCharacter() {
    // A second call for the same entry would put another avatar into the zone and overwrite the
    // hub's reference to the first.
    if (m_spawned) {
        Log::Warning("The avatar of this zone entry exists already; not spawning another");
        return;
    }
    MultiplayerReferenceManager* hub = Hub();
    if (hub != nullptr) {
        HideView(hub->showNextGalleryView);
        HideView(hub->randomGalleryView);
        HideView(hub->exitGalleryView);
    }
    if (auto* holder = FindObjectOfType<Core::SpawnPointsHolder>()) {
        spawnPosList = holder->spawnPosList;
    } else {
        Log::Info("SpawnPointsHolder bot found");
    }
    // The check also protects the random pick below: for an empty list, size() - 1 would wrap
    // round to the largest size_t.
    if (spawnPosList.empty()) {
        Log::Info("No spawn pon found for this scene !!!!!!!!!");
        // Without a place to stand the loader would stay up for ever: tell the visitor and
        // let the popup's OK take them back to the lobby.
        if (PrepareMultiPlayer* prepare = m_prepareMultiPlayerForScenes.get()) {
            prepare->ShowPopup();
        }
        return;
    }
    static std::mt19937 generator{std::random_device{}()};
    // Both bounds are included, so four points give an index from 0 to 3. Picks are independent,
    // and two visitors can get the same point.
    std::uniform_int_distribution<std::size_t> pick(0, spawnPosList.size() - 1);
    const Core::SpawnPoint spawn = spawnPosList[pick(generator)];
    if (GameObject* cam = mainCamera.get()) {
        cam->transform().SetPosition(spawn.position);
    }
    const Core::AppManager* app = Core::AppManager::Instance();
    // Without an AppManager the male avatar is used.
    const bool male = app == nullptr || app->isMaleAvatar;
    GameObject* avatar = nullptr;
    if (m_connectToNetwork) {
        // The networked avatar gets its place as part of its creation, while the local one below
        // is created first and then moved there.
        avatar = Realtime::Service().Instantiate(male ? maleNetworkPlayerName : femaleNetworkPlayerName,
                                                 spawn.position, spawn.rotation);
    } else {
        avatar = Instantiate(male ? maleNonNetworkPlayer : femaleNonNetworkPlayer);
        if (avatar != nullptr) {
            avatar->transform().SetPosition(spawn.position);
            avatar->transform().SetRotation(spawn.rotation);
        }
    }
    if (avatar == nullptr) {
        Log::Error("The avatar could not be created");
        return;
    }
    // Set only once the avatar exists, so a failed creation does not count as a finished entry.
    m_spawned = true;
    avatar->SetTag("Player");
    if (hub != nullptr) {
        // The reference is filled before the canvases are switched on and the event is raised. A
        // component that looks up the avatar when it is enabled, as PlayerController does, would
        // otherwise find none.
        hub->player = avatar;
        SetObjectActive(hub->controllerCanvas, true);
        SetObjectActive(hub->rotatePanel, true);
    }
    CharacterInstantiated.Raise();
    Invoke(
        "HideLoaderUi", [this] { HideLoaderUi(); }, 1.0);
}

// Removes the loader and also sets the camera and controls for the kind of zone: first person in
// kTovanZone, third person elsewhere.
void MultiplayerSceneHandler::HideLoaderUi() {
    if (Core::SceneLoadManager* loader = sceneLoadManager.get()) {
        if (Core::UiManagerSceneLoad* ui = loader->LoaderUi()) {
            ui->HideUiPanel();
            ui->Clear();
        }
    }
    MultiplayerReferenceManager* hub = Hub();
    using InGameAssets::Character_Movement::CharacterMovement::For_Mobile::Scripts::CameraController;
    CameraController* camera = hub != nullptr ? hub->camController.get() : nullptr;
    auto* controller = hub != nullptr ? hub->playerController.get() : nullptr;
    if (m_zoneName == kTovanZone) {
        if (camera != nullptr) {
            // The tween runs over many frames, so it holds a Ref and checks it instead of trusting
            // a raw pointer to a camera that may be gone.
            Ref<CameraController> ref(camera);
            // The distance glides to 0.22 over 1.5 seconds, and only then does SetCamera put it at
            // -0.25. Update drives the tween, so it stands still while this component is not
            // updated.
            m_tweens
                .Float(
                    camera->distance, 0.22f, 1.5f,
                    [ref](float d) {
                        if (ref) {
                            ref->distance = d;
                        }
                    },
                    this)
                .OnComplete([this] { SetCamera(); });
        }
        if (controller != nullptr) {
            controller->isFirstPersonView = true;
        }
    } else {
        // The distance is written back on every ordinary entry, because a visit to kTovanZone
        // leaves it at -0.25.
        if (camera != nullptr) {
            camera->distance = 1.5f;
        }
        if (controller != nullptr) {
            controller->isFirstPersonView = false;
        }
    }
    if (hub != nullptr) {
        // Set for zones entered alone as well, so it tells that an entry is complete, not that a
        // room was joined.
        hub->isMultiplayerConnected = true;
    }
    Core::PopupScript::ClosePopup();
}

void MultiplayerSceneHandler::SetCamera() {
    MultiplayerReferenceManager* hub = Hub();
    if (hub != nullptr && hub->camController) {
        hub->camController->distance = -0.25f;
    }
}

// Losing focus takes the visitor off the live count at once, and regaining it runs ShowGameEnd a
// second later, which counts them again. Both need a connection at the moment of the event.
void MultiplayerSceneHandler::OnApplicationFocus(bool hasFocus) {
    if (!Realtime::Service().IsConnected()) {
        return;
    }
    if (!hasFocus) {
        LeftBehind();
    } else {
        Invoke(
            "ShowGameEnd", [this] { ShowGameEnd(); }, 1.0);
    }
}

void MultiplayerSceneHandler::OnApplicationPause(bool paused) {
    if (!Realtime::Service().IsConnected()) {
        return;
    }
    if (paused) {
        LeftBehind();
    } else {
        Invoke(
            "ShowGameEnd", [this] { ShowGameEnd(); }, 1.0);
    }
}

void MultiplayerSceneHandler::OnApplicationQuit() {
    if (Realtime::Service().IsConnected()) {
        LeftBehind();
    }
}

void MultiplayerSceneHandler::LeftBehind() {
    MultiplayerReferenceManager* hub = Hub();
    if (hub != nullptr && hub->multiplayerCounterManager) {
        hub->multiplayerCounterManager->DecreasePlayerCount();
    }
}

// Decides what a returning visitor finds: with an avatar in the hub they are counted again,
// without one they see the popup and the count stays as it is.
void MultiplayerSceneHandler::ShowGameEnd() {
    MultiplayerReferenceManager* hub = Hub();
    if (hub == nullptr || !hub->player) {
        if (PrepareMultiPlayer* prepare = m_prepareMultiPlayerForScenes.get()) {
            prepare->ShowPopup();
        }
        return;
    }
    if (hub->multiplayerCounterManager) {
        hub->multiplayerCounterManager->IncreasePlayerCount();
    }
}

void MultiplayerSceneHandler::OnDestroy() {
    // Tweens go first, since their completion callback captures this object.
    m_tweens.KillAll();
    // Leaving the world while still connected but in no room (a zone entered alone): the
    // connection would outlive the world and keep this visitor counted.
    RealtimeService& service = Realtime::Service();
    if (service.IsConnected() && Engine::Current() != nullptr && !Engine::Current()->isShuttingDown()) {
        // The condition asks only for a connection, so a visitor still in a room is disconnected
        // too. The reason is stored before the call, so whoever handles the disconnect can tell it
        // from a failure.
        sceneSwitchType = SceneSwitchType::Home;
        service.Disconnect();
    }
}

}  // namespace Zelvo::Project::Scripts::Multiplayer
