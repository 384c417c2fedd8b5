// "MultiplayerBaseScene", the base of the shared world, and the zone scenes loaded into
// it ("Exterior Scene", "Tovan Zone Scene", "Exhibitor_Hall_01".."03"), all built from the
// content files in data/zones/ (see ZoneData.h).
//
// Controls by name (visitor scripts tap these):
//   world UI       MultiplayerUi (LobbyButton, ZonesButton, MusicOnToggle, MusicOffToggle, StatusText)
//   offers         ShowNextGalleryView (NextGalleryButton), RandomGalleryView (RandomGalleryButton),
//                  ExitGalleryView (ExitGalleryButton), ZoneExitView (ZoneExitButton); each closed
//                  by <View>CloseButton
//   zones          ZonesPanel (ExteriorZoneButton, TovanZoneButton, ExhibitorZoneButton,
//                  ZonesPanelCloseButton), SameZoneMessagePanel (SameZoneMessagePanelCloseButton)
//   movement       ControllerCanvas/Joystick (knob Knob), RotatePanel, Minimap/PlayerMarker
//   avatars        NamePlate/UserInfoPanel/PlayerName on other visitors' avatars
// Zone objects: Floor, the walls, SpawnPoints, the trigger volumes and landmarks by the
// names in their files, StallSlots/<slot>.
#pragma once

#include "platform/config.h"

namespace Expo::Scenes {

inline constexpr const char* kMultiplayerBaseScene = "MultiplayerBaseScene";

void RegisterMultiplayerBaseScene(const Platform::Config& config);  // the base and every zone scene
void RegisterWorldAvatarTemplates();  // the four avatar templates of world.json (the base scene does this)

}  // namespace Expo::Scenes
