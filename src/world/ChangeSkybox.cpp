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

void ChangeSkybox::OnDestroy() {
    // A zone's sky goes with the zone: scenes after the world draw over their own cameras' colour.
    if (skyBox && WorldSkybox() == skyBox) {
        WorldSkybox() = nullptr;
    }
}

}  // namespace Zelvo::Project::Scripts::Multiplayer
