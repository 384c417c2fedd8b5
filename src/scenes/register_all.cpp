#include "scenes/register_all.h"

namespace Expo::Scenes {

void RegisterAllScenes(const Expo::Platform::Config& config) {
    (void)config;  // Builders take the deployment settings they need from here.
}

}  // namespace Expo::Scenes
