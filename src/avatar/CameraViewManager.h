// Moves the camera to the male or the female avatar and records the choice in
// AppManager (isMaleAvatar, gender); the options panel follows through
// avatarInfoUpdated. A scene opens on the male view.
#pragma once

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Core {
class CameraTransition;
}

namespace Zelvo::Project::Scripts::Character_Customization_Scene {

class CameraViewManager : public Expo::Platform::Component {
public:
    void SetMaleView(bool maleView);      // Nothing when false.
    void SetFemaleView(bool femaleView);  // Nothing when false.

protected:
    void Awake() override;
    void Start() override;

private:
    Expo::Platform::Ref<Core::CameraTransition> m_cameraTransition;
};

}  // namespace Zelvo::Project::Scripts::Character_Customization_Scene
