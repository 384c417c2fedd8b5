// The world scene's zone handler. Its static state is shared with the lobby (which
// zone to open first) and the scene flow (why a room is being left).
#pragma once

#include <string>

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Multiplayer {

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
};

}  // namespace Zelvo::Project::Scripts::Multiplayer
