// Lets the canvas on its object render with the scene's main camera.
#pragma once

#include "platform/ui.h"
#include "platform/world3d/camera.h"

namespace Zelvo::Project::Scripts::Core {

class AssignCamera : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<Expo::Platform::Camera> _mCamera;

protected:
    void Start() override;
};

}  // namespace Zelvo::Project::Scripts::Core
