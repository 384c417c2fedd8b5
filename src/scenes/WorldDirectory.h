// The exhibitor directory in the world: the world UI's DirectoryButton opens
// DirectoryPanel (SearchField, ExhibitorList of entries named by company), and an entry's
// ExhibitorConfirmation (ExhibitorConfirmationText, VisitExhibitorButton,
// CancelVisitButton) leads into a hall of that exhibitor's zone by the search choice.
#pragma once

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Multiplayer {
class MultiplayerReferenceManager;
class MultiplayerSceneButtonController;
}  // namespace Zelvo::Project::Scripts::Multiplayer

namespace Expo::Scenes {

void AddWorldDirectory(Platform::GameObject& canvas, Platform::GameObject& worldUi,
                       Zelvo::Project::Scripts::Multiplayer::MultiplayerReferenceManager& hub,
                       Zelvo::Project::Scripts::Multiplayer::MultiplayerSceneButtonController& buttons);

}  // namespace Expo::Scenes
