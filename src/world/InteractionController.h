// The zone wall: while its object is inside a volume tagged "interactive wall", the zone
// panel is shown.
#pragma once

#include "platform/engine.h"
#include "platform/world3d.h"

namespace Zelvo::Project::Scripts::Multiplayer {

class InteractionController : public Expo::Platform::Component {
public:
    static constexpr const char* kWallTag = "interactive wall";

protected:
    void OnTriggerEnter(Expo::Platform::Collider& other) override;
    void OnTriggerExit(Expo::Platform::Collider& other) override;
};

}  // namespace Zelvo::Project::Scripts::Multiplayer
