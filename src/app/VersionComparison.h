// Comparison of the server's announced app version with the installed one.
//
// A version is one or more dot-separated components, each a run of ASCII digits
// ("1", "1.10", "2.0.3"). Components are compared as whole numbers from the left,
// a missing component counting as 0, so 1.10 is newer than 1.9 and 1.2 equals
// 1.2.0. Anything else (empty, "1.2.x", "1..2", "v1", " 1.2") cannot be read.
#pragma once

#include <string_view>

namespace Zelvo::Project::Scripts::App_Version_Check_Scene {

enum class VersionComparison {
    ServerNewer,  // the server announces a later version: the app must be updated
    NotNewer,     // the installed version is the same or later
    Unreadable,   // one of the two is not a version
};

bool IsVersionText(std::string_view version);  // Dot-separated runs of digits, nothing else.
VersionComparison CompareVersions(std::string_view serverVersion,
                                  std::string_view appVersion);  // See the rules above.

}  // namespace Zelvo::Project::Scripts::App_Version_Check_Scene
