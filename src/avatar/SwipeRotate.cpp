#include "avatar/SwipeRotate.h"

#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Character_Customization_Scene {

using namespace Expo::Platform;

void SwipeRotate::Awake() {
    rotationSpeedMultiplier = 0.7f;
}

void SwipeRotate::Update() {
    if (Input::touchCount() < 1 || UI::EventSystem::currentSelectedGameObject() != nullptr) {
        return;
    }
    touch = Input::GetTouch(0);
    if (touch.phase != TouchPhase::Moved) {
        return;
    }
    rotationY =
        glm::angleAxis(glm::radians(-touch.deltaPosition.x * rotationSpeedMultiplier), glm::vec3(0, 1, 0));
    // Applied before the current rotation: about the world axis, not the object's own.
    transform().SetRotation(rotationY * transform().rotation());
}

}  // namespace Zelvo::Project::Scripts::Character_Customization_Scene
