/*
 * Looks up the tagged camera once, in Awake, and keeps a reference to it; activating it or moving
 * it does nothing while that reference is empty.
 */
#include "world/SwitchCamera.h"

namespace Zelvo::Project::Scripts::Core {

using namespace Expo::Platform;

void SwitchCamera::Awake() {
    multiPlayerBaseSceneCam = GameObject::FindWithTag("MainCamera");
}

void SwitchCamera::EnableMainCamera() {
    if (GameObject* cam = multiPlayerBaseSceneCam.get()) {
        cam->SetActive(true);
    }
}

void SwitchCamera::ResetCameraPosition() {
    if (GameObject* cam = multiPlayerBaseSceneCam.get()) {
        cam->transform().SetPosition({0, 0, 0});
    }
}

}  // namespace Zelvo::Project::Scripts::Core
