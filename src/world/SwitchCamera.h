// The world camera: found by its "MainCamera" tag when the component is created.
#pragma once

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Core {

class SwitchCamera : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<Expo::Platform::GameObject> multiPlayerBaseSceneCam;

    void EnableMainCamera();     // activates the world camera object
    void ResetCameraPosition();  // moves it to the origin

protected:
    void Awake() override;
};

}  // namespace Zelvo::Project::Scripts::Core
