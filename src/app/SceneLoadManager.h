// Loads a scene, single or additive, behind the scene's loader view, and unloads
// an additively loaded scene.
#pragma once

#include <functional>
#include <string>

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Core {

class UiManagerSceneLoad;

class SceneLoadManager : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<UiManagerSceneLoad> uiManagerSceneLoad;  // The one on this object.

    // Loads sceneName (beside the loaded scenes when additive); the callback, if any, runs
    // once it has loaded. Only the latest call's callback is kept: an earlier load that
    // has not finished yet reports to nobody. A single load replaces this scene, and with
    // it this component, so its callback never runs.
    void HandleSceneLoad(const std::string& sceneName, bool additive,
                         std::function<void()> sceneLoadCompleteCallback = nullptr);
    // Unloads an additively loaded scene; the callback, if any, runs when that is done
    // (without waiting a frame when it is already done). A scene that is not loaded
    // starts nothing: the name is logged and no callback runs.
    void UnloadScene(const std::string& sceneName, std::function<void()> onSceneUnloadedCallback = nullptr);

    UiManagerSceneLoad* LoaderUi();  // uiManagerSceneLoad, taken now if the component has not started yet.

protected:
    void Start() override;

private:
    Expo::Platform::Task UnloadSceneCo(std::string sceneName, std::function<void()> callback);
};

}  // namespace Zelvo::Project::Scripts::Core
