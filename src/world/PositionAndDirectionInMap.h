// The minimap marker: follows the local avatar's ground position and heading.
#pragma once

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Multiplayer {

class PositionAndDirectionInMap : public Expo::Platform::Component {
public:
    float m_positionChangeFactor = 3.f;

protected:
    void Update() override;
};

}  // namespace Zelvo::Project::Scripts::Multiplayer
