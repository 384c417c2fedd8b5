// The world scene's parts for visitors meeting: the room chat window, the chat request
// panel, the unread badge and the gestures, and the chat parts of every avatar (the
// proximity volume, the request handler and the chat button on the name plate).
#pragma once

#include "platform/config.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Multiplayer {
class MultiplayerReferenceManager;
class MultiplayerSceneButtonController;
class UserInfoUiController;
}  // namespace Zelvo::Project::Scripts::Multiplayer

namespace Expo::Scenes {

inline constexpr const char* kChannelToggleTemplate = "ChannelToggle";
inline constexpr float kChatProximityMetres = 4.5f;  // how close another avatar comes for its chat button

void BuildWorldChat(const Platform::Config& config, Platform::GameObject& manager,
                    Platform::UI::Canvas& canvas, Platform::GameObject& worldUi,
                    Zelvo::Project::Scripts::Multiplayer::MultiplayerReferenceManager& hub,
                    Zelvo::Project::Scripts::Multiplayer::MultiplayerSceneButtonController& buttons);

void AddAvatarChatParts(Platform::GameObject& root, Platform::GameObject& platePanel,
                        Zelvo::Project::Scripts::Multiplayer::UserInfoUiController& plate, bool networked);

}  // namespace Expo::Scenes
