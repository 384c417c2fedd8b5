// The scenes from launch to the version gate: the first scene (splash and the
// process-wide holders) and "App Version Check Scene".
//
// Start-up, before loading kSplashScene: AllUrls::Initialise(config), the data folder
// set, an HTTP transport installed and polled by the engine (AddIoSource), the device
// told the installed version, and the realtime service installed and polled (scene
// switchers listen to the service that is current when they become active).
#pragma once

#include <string>

#include "platform/config.h"

namespace Expo::Scenes {

inline constexpr const char* kSplashScene = "Splash Scene";  // the first scene; no code uses its name

std::string DefaultIntroClip();  // The intro clip packaged with the app (data/media/intro.mp4).

// Registers both scenes' builders with the current engine; the config gives the holders'
// settings and the installed app's version.
void RegisterStartScenes(const Platform::Config& config, std::string introClip = DefaultIntroClip());

}  // namespace Expo::Scenes
