// HTML colour codes as the exhibition's designers write them for stalls and
// executives: "#" with 3, 4, 6 or 8 hex digits (RGB, RGBA, RRGGBB, RRGGBBAA) or a
// colour name. Anything else is (0, 0, 0, 0), so a bad value shows as clear.
#pragma once

#include <string>

#include "platform/world3d.h"

namespace Zelvo::Project::Scripts::Exhibitor_Gallery {

// The colour of an HTML colour code; Color::Clear() when it does not parse.
Expo::Platform::Color ParseHtmlColor(const std::string& text);

}  // namespace Zelvo::Project::Scripts::Exhibitor_Gallery
