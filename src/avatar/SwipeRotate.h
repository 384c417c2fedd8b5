// Turns its object about the world's vertical axis while a finger drags across the
// screen, unless a UI element is selected (typing or pressing a button).
#pragma once

#include <glm/gtc/quaternion.hpp>

#include "platform/engine.h"
#include "platform/input.h"

namespace Zelvo::Project::Scripts::Character_Customization_Scene {

class SwipeRotate : public Expo::Platform::Component {
public:
    Expo::Platform::Touch touch;        // The last touch read.
    glm::quat rotationY{1, 0, 0, 0};    // The last incremental rotation.
    float rotationSpeedMultiplier = 0;  // Degrees per pixel; 0.7 once created.

protected:
    void Awake() override;
    void Update() override;
};

}  // namespace Zelvo::Project::Scripts::Character_Customization_Scene
