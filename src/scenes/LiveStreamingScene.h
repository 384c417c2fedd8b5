// "LiveStreamingScene": plays the stream link chosen in the lobby.
#pragma once

namespace Expo::Scenes {

inline constexpr const char* kLiveStreamingScene = "LiveStreamingScene";

void RegisterLiveStreamingScene();  // Registers the scene's builder with the current engine.

}  // namespace Expo::Scenes
