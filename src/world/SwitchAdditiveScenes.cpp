/*
 * Keeps the requested scene name and callback in members, so the delayed Load reads the latest
 * request. SwitchToNewScene goes through the unload and the pause, while AddNewScene goes straight
 * to Load. A finished load sets m_lastLoadedScene, which names the scene the next switch unloads,
 * and then runs the callback.
 */
#include "world/SwitchAdditiveScenes.h"

#include "app/SceneLoadManager.h"
#include "app/UiManagerSceneLoad.h"
#include "platform/log.h"

namespace Zelvo::Project::Scripts::Multiplayer {

using namespace Expo::Platform;

void SwitchAdditiveScenes::SwitchToNewScene(const std::string& newSceneName,
                                            std::function<void()> switchCompleteCallback) {
    m_newSceneName = newSceneName;
    m_switchCompleteCallback = std::move(switchCompleteCallback);
    Core::SceneLoadManager* loader = sceneLoadManager.get();
    if (loader == nullptr) {
        Log::Error("No scene loader for the zone " + newSceneName);
        return;
    }
    if (Core::UiManagerSceneLoad* ui = loader->LoaderUi()) {
        ui->ShowUiPanel();
    }
    auto afterUnload = [this] {
        Invoke(
            "Load", [this] { Load(); }, 1.0);
    };
    if (!SceneManager::GetSceneByName(m_lastLoadedScene).isLoaded()) {
        // Nothing to unload (the last zone never finished loading): an unload would start
        // nothing and report nothing, and the visitor would wait behind the loader for ever.
        afterUnload();
        return;
    }
    loader->UnloadScene(m_lastLoadedScene, afterUnload);
}

void SwitchAdditiveScenes::AddNewScene(const std::string& newSceneName,
                                       std::function<void()> sceneLoadCallback) {
    m_newSceneName = newSceneName;
    m_switchCompleteCallback = std::move(sceneLoadCallback);
    Load();
}

void SwitchAdditiveScenes::Load() {
    Core::SceneLoadManager* loader = sceneLoadManager.get();
    if (loader == nullptr) {
        Log::Error("No scene loader for the zone " + m_newSceneName);
        return;
    }
    loader->HandleSceneLoad(m_newSceneName, true, [this] {
        // Set only when the load reports completion: a load that never finished leaves the earlier
        // name here, which is why SwitchToNewScene asks whether that scene is really loaded.
        m_lastLoadedScene = m_newSceneName;
        if (m_switchCompleteCallback) {
            // Copied because the callback may start the next switch, which assigns the member
            // while the callback is still running.
            const std::function<void()> callback = m_switchCompleteCallback;
            callback();
        }
    });
}

}  // namespace Zelvo::Project::Scripts::Multiplayer
