// Swaps the zone scene loaded into the world: unload the loaded one behind the loader
// view, wait 1 s, load the next one additively.
#pragma once

#include <functional>
#include <string>

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Core {
class SceneLoadManager;
}

namespace Zelvo::Project::Scripts::Multiplayer {

class SwitchAdditiveScenes : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<Core::SceneLoadManager> sceneLoadManager;
    std::string m_newSceneName;
    std::function<void()> m_switchCompleteCallback;
    std::string m_lastLoadedScene;  // the zone scene loaded now

    void SwitchToNewScene(const std::string& newSceneName, std::function<void()> switchCompleteCallback);
    void AddNewScene(const std::string& newSceneName, std::function<void()> sceneLoadCallback);

private:
    void Load();
};

}  // namespace Zelvo::Project::Scripts::Multiplayer
