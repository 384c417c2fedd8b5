/*
 * Registers the client's scene builders in a single call, passing the configuration to the start,
 * sign-in, character customization and multiplayer base scenes; the menu and live streaming
 * builders take none.
 */
#include "scenes/register_all.h"

#include "scenes/AuthScene.h"
#include "scenes/CharacterCustomizationScene.h"
#include "scenes/LiveStreamingScene.h"
#include "scenes/MenuScene.h"
#include "scenes/MultiplayerBaseScene.h"
#include "scenes/StartScenes.h"

namespace Expo::Scenes {

void RegisterAllScenes(const Expo::Platform::Config& config) {
    RegisterStartScenes(config);  // the splash and "App Version Check Scene"
    RegisterAuthScene(config);
    RegisterCharacterCustomizationScene(config);
    RegisterMenuScene();
    RegisterLiveStreamingScene();
    RegisterMultiplayerBaseScene(config);
}

}  // namespace Expo::Scenes
