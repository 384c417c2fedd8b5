// The last version answer, for the components of the version check scene.
#pragma once

#include "app/AppVersionResponse.h"
#include "platform/engine.h"

namespace Zelvo::Project::Scripts::App_Version_Check_Scene {

class VersionDataHolder : public Expo::Platform::Component {
public:
    AppVersionResponse version;
};

}  // namespace Zelvo::Project::Scripts::App_Version_Check_Scene
