#include "world/ChangeSkybox.h"

namespace Zelvo::Project::Scripts::Multiplayer {

std::shared_ptr<Expo::Platform::Material>& ChangeSkybox::WorldSkybox() {
    static std::shared_ptr<Expo::Platform::Material> sky;
    return sky;
}

void ChangeSkybox::Start() {
    if (skyBox) {
        WorldSkybox() = skyBox;
    }
}

}  // namespace Zelvo::Project::Scripts::Multiplayer
