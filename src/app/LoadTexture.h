// Puts pictures downloaded from URLs onto materials of the 3D scene. Every
// call downloads again; when this component's object goes inactive, its loads
// stop and their materials keep what they had.
#pragma once

#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/world3d.h"

namespace Zelvo::Project::Scripts::Core {

class LoadTexture : public Expo::Platform::Component {
public:
    // Starts a load of url into the material's main texture; returns at once.
    void LoadTextureInMat(std::shared_ptr<Expo::Platform::Material> material, std::string url);
    // The load itself: a failed download is logged and leaves the material as it was.
    Expo::Platform::Task GetTexture(std::shared_ptr<Expo::Platform::Material> material, std::string url);

protected:
    void OnDisable() override;
};

}  // namespace Zelvo::Project::Scripts::Core
