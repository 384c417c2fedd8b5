// A zone's sky: when the zone starts, the world's sky material becomes its own, until the
// zone goes.
#pragma once

#include <memory>

#include "platform/engine.h"
#include "platform/world3d.h"

namespace Zelvo::Project::Scripts::Multiplayer {

class ChangeSkybox : public Expo::Platform::Component {
public:
    std::shared_ptr<Expo::Platform::Material> skyBox;

    // The sky material the world draws now (null before any zone set one).
    static std::shared_ptr<Expo::Platform::Material>& WorldSkybox();

protected:
    void Start() override;
    void OnDestroy() override;
};

}  // namespace Zelvo::Project::Scripts::Multiplayer
