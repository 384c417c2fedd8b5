// Every scene of the client, registered with the current engine's scene manager.
// A new scene builder adds one line to RegisterAllScenes; nothing else needs to
// know the list.
#pragma once

#include <string_view>

#include "platform/config.h"
#include "scenes/StartScenes.h"

namespace Expo::Scenes {

// The scene the client starts at (the splash).
inline constexpr std::string_view kFirstScene = kSplashScene;

// Registers every scene builder (and the templates they use) with the current engine.
void RegisterAllScenes(const Expo::Platform::Config& config);

}  // namespace Expo::Scenes
