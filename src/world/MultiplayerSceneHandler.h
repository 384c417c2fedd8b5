// The world's zone handler: loads the first zone, swaps zones, decides by the live count
// whether a zone is shared through a room or entered alone, spawns the avatar once per
// zone entry and hides the loader. Its static state is shared with the lobby (which zone
// to open first) and the scene flow (why a room is being left).
//
// A zone entry: LoadZone -> unload old zone -> 1 s -> load -> ZoneLoaded -> 2.5 s ->
// live count -> PrepareForZone -> (room joined | 2 s alone) -> SpawnCharacter -> 1 s ->
// HideLoaderUi.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/tween.h"
#include "world/SpawnPointsHolder.h"

namespace Zelvo::Project::Scripts::Core {
class SceneLoadManager;
}

namespace Zelvo::Project::Scripts::Multiplayer {

class PrepareMultiPlayer;
class SwitchAdditiveScenes;

// Why the client is leaving a room, so that a planned leave is told from a failure.
enum class SceneSwitchType {
    None = 0,
    MaxCcuHandling = 1,  // the client itself leaves: another networked zone, or the live-user limit
    Home = 2,            // the visitor leaves the world for another app scene
};

enum class AdditiveSceneType {
    NonNetworkScene = 0,
    NetworkScene = 1,
};

class MultiplayerSceneHandler : public Expo::Platform::Component {
public:
    static inline std::string initialAdditiveScene;
    static inline bool m_connectToNetwork = false;
    static inline AdditiveSceneType additiveSceneType = AdditiveSceneType::NonNetworkScene;
    static inline SceneSwitchType sceneSwitchType = SceneSwitchType::None;

    static constexpr const char* kTovanZone = "Tovan Zone Scene";

    std::string m_zoneName;
    std::vector<Core::SpawnPoint> spawnPosList;
    Expo::Platform::Ref<Core::SceneLoadManager> sceneLoadManager;
    Expo::Platform::Ref<SwitchAdditiveScenes> switchAdditiveScenes;
    std::string maleNetworkPlayerName;
    std::string femaleNetworkPlayerName;
    std::string maleNonNetworkPlayer;  // local avatar templates, by name
    std::string femaleNonNetworkPlayer;
    Expo::Platform::Ref<PrepareMultiPlayer> m_prepareMultiPlayerForScenes;
    Expo::Platform::Ref<Expo::Platform::GameObject> mainCamera;
    Expo::Platform::Event<> CharacterInstantiated;

    void LoadZone(const std::string& zoneName, bool connectToNetwork);
    void GoToZone(const std::string& zoneName) { LoadZone(zoneName, true); }

    bool EntryInProgress() const { return !m_spawned; }  // the current zone entry has not spawned yet

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    void AddInitialScene();
    void ZoneLoaded();
    void GetCCUCounter();
    void PrepareForZone();
    void StartConnectingToNetwork(const std::string& filterParam);
    void SpawnCharacter();
    void SetSceneChangeEnvironment();
    void HideLoaderUi();
    void SetCamera();
    void ShowGameEnd();
    void LeftBehind();

    Expo::Platform::TweenRunner m_tweens;
    bool m_spawned = false;  // the avatar of the current zone entry exists
};

}  // namespace Zelvo::Project::Scripts::Multiplayer
