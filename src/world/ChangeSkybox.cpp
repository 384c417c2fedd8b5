#include "world/ChangeSkybox.h"

namespace Zelvo::Project::Scripts::Multiplayer {

std::shared_ptr<Expo::Platform::Material>& ChangeSkybox::WorldSkybox() {
    return Expo::Platform::RenderSettings::skybox();  // What a renderer draws behind the world.
}

void ChangeSkybox::Start() {
    if (skyBox) {
        WorldSkybox() = skyBox;
    }
}

}  // namespace Zelvo::Project::Scripts::Multiplayer
