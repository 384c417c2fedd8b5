// "App Version Check Scene": the service token and the version gate.
#pragma once

namespace Expo::Scenes {

inline constexpr const char* kAppVersionCheckScene = "App Version Check Scene";

void RegisterAppVersionCheckScene();  // Registers the scene's builder with the current engine.

}  // namespace Expo::Scenes
