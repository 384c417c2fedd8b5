#include "platform/ui/scene_loader.h"

#include <cmath>

#include "platform/log.h"

namespace Expo::Platform::UI {

std::shared_ptr<AsyncOperation> SceneLoader::LoadSceneAsync() {
    std::shared_ptr<AsyncOperation> op = SceneManager::LoadSceneAsync(sceneName, loadSceneMode);
    if (!op) {
        Log::Error("Scene loader: cannot load scene '" + sceneName + "'");
        return nullptr;
    }
    m_operation = op;
    // Only the latest load reports: the handle detaches the earlier one, and it detaches itself
    // when this loader is destroyed (a single load replaces the loader's own scene).
    m_completed = op->completed.Subscribe([this](AsyncOperation& done) {
        Scene loadedScene;
        for (const Scene& s : SceneManager::GetLoadedScenes()) {
            if (s.name() == done.sceneName()) {
                loadedScene = s;  // The newest one with this name.
            }
        }
        ShowProgress();
        sceneLoaded.Raise(loadedScene);
    });
    ShowProgress();
    return op;
}

std::shared_ptr<AsyncOperation> SceneLoader::LoadSceneAsync(std::string name, LoadSceneMode mode) {
    sceneName = std::move(name);
    loadSceneMode = mode;
    return LoadSceneAsync();
}

float SceneLoader::progress() const {
    return m_operation ? m_operation->progress() : 0.f;
}

bool SceneLoader::isLoading() const {
    return m_operation && !m_operation->isDone();
}

void SceneLoader::Update() {
    if (m_operation) {
        ShowProgress();
    }
}

void SceneLoader::ShowProgress() {
    const float p = progress();
    if (Image* image = progressImage.get()) {
        image->SetFillAmount(p);
    }
    if (Text* text = progressText.get()) {
        text->SetText(std::to_string(static_cast<int>(std::lround(p * 100.f))) + "%");
    }
}

}  // namespace Expo::Platform::UI
