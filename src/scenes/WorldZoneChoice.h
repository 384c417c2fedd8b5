// The world's half of the zone choice: the zone toggles and zone picture in the zones
// panel (ZonesPanel/ZoneToggles/<Zone>Toggle, ZonesPanel/ZoneImage, the same names as
// the lobby's) and one marker per zone on the minimap (Minimap/<Zone>Marker); the toggles'
// component sits on `owner`, which is always active, so that it starts with the world.
#pragma once

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Multiplayer {
class MultiplayerReferenceManager;
}

namespace Expo::Scenes {

void AddWorldZoneChoice(Platform::GameObject& owner, Platform::GameObject& zonesPanel,
                        Platform::GameObject& minimap,
                        Zelvo::Project::Scripts::Multiplayer::MultiplayerReferenceManager& hub);

}  // namespace Expo::Scenes
