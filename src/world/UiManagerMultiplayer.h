// The world UI: shown, with the camera back at the origin, when a zone is prepared.
#pragma once

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Multiplayer {

class UiManagerMultiplayer : public Expo::Platform::Component {
public:
    void SetMultiplayerUi();
};

}  // namespace Zelvo::Project::Scripts::Multiplayer
