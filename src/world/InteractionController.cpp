/*
 * Shows the hub's zone panel when this object enters a tagged volume and hides it on exit. Other
 * volumes are ignored, and so is a world without a hub or panel. No count of overlapping volumes
 * is kept, so one exit hides the panel.
 */
#include "world/InteractionController.h"

#include "platform/ui.h"
#include "world/MultiplayerReferenceManager.h"

namespace Zelvo::Project::Scripts::Multiplayer {

using namespace Expo::Platform;

void InteractionController::OnTriggerEnter(Collider& other) {
    MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance();
    if (other.gameObject().CompareTag(kWallTag) && hub != nullptr && hub->zonesPanel) {
        hub->zonesPanel->Show();
    }
}

void InteractionController::OnTriggerExit(Collider& other) {
    MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance();
    if (other.gameObject().CompareTag(kWallTag) && hub != nullptr && hub->zonesPanel) {
        hub->zonesPanel->Hide();
    }
}

}  // namespace Zelvo::Project::Scripts::Multiplayer
