// Branding in the world: the base scene's branding request and texture loader, and in a
// zone the surfaces its BrandingManager dresses, named by the zone file's "branding":
//   "Exterior"          Branding/BannerBranding, Branding/FlagBranding
//   "TovanZone"         Branding/WallTexture
//   "ExhibitorGallery"  Branding/BrandingBoard_1, Branding/BrandingBoard_2, Branding/RedCarpet
// Each surface starts with a built-in picture of its own ("<surface> default").
#pragma once

#include <string>

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Multiplayer {
class MultiplayerReferenceManager;
}

namespace Expo::Scenes {

void AddBrandingServices(Platform::GameObject& manager,
                         Zelvo::Project::Scripts::Multiplayer::MultiplayerReferenceManager& hub);
// Nothing for an empty target; an unknown one is logged.
void BuildZoneBranding(const std::string& target);

}  // namespace Expo::Scenes
