#include "scenes/register_all.h"

#include "scenes/AppVersionCheckScene.h"
#include "scenes/LiveStreamingScene.h"

namespace Expo::Scenes {

void RegisterAllScenes(const Expo::Platform::Config& config) {
    (void)config;  // Builders take the deployment settings they need from here.
    RegisterAppVersionCheckScene();
    RegisterLiveStreamingScene();
}

}  // namespace Expo::Scenes
