// A component that loads a configured scene through the engine's scene manager and
// reports progress and completion.
//
// - LoadSceneAsync queues a load of sceneName in loadSceneMode; the operation's progress
//   is readable through progress() while it runs.
// - When the load completes, sceneLoaded is raised with the new scene, provided this
//   component still exists: a single load replaces the loader's own scene, and then the
//   loader (with its listeners) is gone before the load completes.
// - An optional progress image and text follow the progress every frame
//   (fill 0..1; "0%".."100%").
#pragma once

#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/ui/elements.h"

namespace Expo::Platform::UI {

class SceneLoader : public UIElement {
public:
    std::string sceneName;                                // Scene to load.
    LoadSceneMode loadSceneMode = LoadSceneMode::Single;  // Single or additive.
    Ref<Image> progressImage;                             // Optional bar whose fill follows the progress.
    Ref<Text> progressText;                               // Optional label showing the percentage.

    Event<Scene> sceneLoaded;  // The requested scene finished loading; Clear() removes every listener.

    // Starts the load; null (logged) when the name is unknown. A new call supersedes the
    // progress of an earlier one (that load still completes).
    std::shared_ptr<AsyncOperation> LoadSceneAsync();
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string name,
                                                   LoadSceneMode mode);  // Sets both, then loads.
    float progress() const;  // Progress of the latest load: 0 before any, 1 once done.
    bool isLoading() const;  // The latest load has not completed.
    const std::shared_ptr<AsyncOperation>& operation() const { return m_operation; }  // Latest load.

    std::string_view Kind() const override { return "SceneLoader"; }

protected:
    void Update() override;

private:
    void ShowProgress();
    std::shared_ptr<AsyncOperation> m_operation;
    Subscription m_completed;
};

}  // namespace Expo::Platform::UI
