/*
 * Loads and unloads scenes by name and reports completion through callbacks. HandleSceneLoad works
 * through the UiManagerSceneLoad on the same object: it shows the panel, starts the load and then
 * puts the callback on the loader's sceneLoaded event. UnloadScene needs none of that UI; it
 * starts a coroutine that waits for the unload operation and then calls back.
 */
#include "app/SceneLoadManager.h"

#include <memory>
#include <utility>

#include "app/UiManagerSceneLoad.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Core {

using namespace Expo::Platform;

void SceneLoadManager::Start() {
    uiManagerSceneLoad = GetComponent<UiManagerSceneLoad>();
}

UiManagerSceneLoad* SceneLoadManager::LoaderUi() {
    if (!uiManagerSceneLoad) {
        uiManagerSceneLoad = GetComponent<UiManagerSceneLoad>();
    }
    return uiManagerSceneLoad.get();
}

void SceneLoadManager::HandleSceneLoad(const std::string& sceneName, bool additive,
                                       std::function<void()> sceneLoadCompleteCallback) {
    UiManagerSceneLoad* ui = LoaderUi();
    // A missing UI and a missing loader both end as null and share the error below, before the
    // panel is shown.
    UI::SceneLoader* loader = ui != nullptr ? ui->sceneLoader.get() : nullptr;
    if (loader == nullptr) {
        Log::Error("SceneLoadManager: no scene loader; cannot load " + sceneName);
        return;
    }
    ui->ShowUiPanel();
    if (auto* message = ui->messageText.get()) {
        message->SetText("Loading");
    }
    if (!loader->LoadSceneAsync(sceneName, additive ? LoadSceneMode::Additive : LoadSceneMode::Single)) {
        Log::Error("SceneLoadManager: scene " + sceneName + " could not be loaded");
    }
    ui->Clear();
    // Without this, the listeners of earlier calls would pile up and run again after each load. It
    // removes every listener on the event, not just those added here.
    loader->sceneLoaded.Clear();
    if (sceneLoadCompleteCallback) {
        loader->sceneLoaded.AddListener(
            [callback = std::move(sceneLoadCompleteCallback)](Scene) { callback(); });
    }
}

void SceneLoadManager::UnloadScene(const std::string& sceneName,
                                   std::function<void()> onSceneUnloadedCallback) {
    StartCoroutine(UnloadSceneCo(sceneName, std::move(onSceneUnloadedCallback)));
}

// Both parameters are taken by value so that they outlast the caller's arguments while the
// coroutine is suspended.
Task SceneLoadManager::UnloadSceneCo(std::string sceneName, std::function<void()> callback) {
    std::shared_ptr<AsyncOperation> operation = SceneManager::UnloadSceneAsync(sceneName);
    if (!operation) {
        Log::Warning("SceneLoadManager: scene " + sceneName + " is not loaded; nothing to unload");
        co_return;
    }
    // NOTE: a named awaiter, not a temporary: GCC 12 destroys a lambda temporary with
    // non-trivial captures twice when it sits in a co_await operand across a suspension.
    Until unloaded([operation] { return operation->isDone(); });
    co_await unloaded;
    if (callback) {
        callback();
    }
}

}  // namespace Zelvo::Project::Scripts::Core
