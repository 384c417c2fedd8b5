/*
 * Resets the camera through the shared reference hub, then shows the world UI. Without a hub
 * nothing happens; a missing camera or view skips only its own step.
 */
#include "world/UiManagerMultiplayer.h"

#include "world/MultiplayerReferenceManager.h"
#include "world/SwitchCamera.h"

namespace Zelvo::Project::Scripts::Multiplayer {

void UiManagerMultiplayer::SetMultiplayerUi() {
    MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance();
    if (hub == nullptr) {
        return;
    }
    if (Core::SwitchCamera* camera = hub->switchCamera.get()) {
        camera->ResetCameraPosition();
    }
    if (Expo::Platform::UI::UIView* ui = hub->multiplayerUi.get()) {
        ui->Show();
    }
}

}  // namespace Zelvo::Project::Scripts::Multiplayer
