// A button that loads a named zone while it is active.
#pragma once

#include <string>

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Multiplayer {

class MultiplayerSceneHandler;

class ZonesLoader : public Expo::Platform::Component {
public:
    std::string sceneName;
    bool connectToNetwork = true;
    Expo::Platform::Ref<MultiplayerSceneHandler> multiplayerSceneHandler;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Expo::Platform::Subscription m_click;
};

}  // namespace Zelvo::Project::Scripts::Multiplayer
