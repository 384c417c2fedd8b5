/*
 * Awake takes the main camera, ChangeCameraPosition records its pose and starts two tweens, and
 * Update must run each frame to advance them.
 */
#include "avatar/CameraTransition.h"

#include "platform/log.h"

namespace Zelvo::Project::Scripts::Core {

using namespace Expo::Platform;

void CameraTransition::Awake() {
    camera = Camera::main();
}

void CameraTransition::ChangeCameraPosition(const Transform& targetTransform) {
    Camera* cam = camera.get();
    if (cam == nullptr) {
        Log::Warning("No camera to move");
        return;
    }
    Transform& t = cam->transform();
    // Read before the new tweens start; during a running move this is a pose partway along it.
    m_lastTransform = {t.position(), t.rotation()};
    // The tweens hold this handle and look the camera up at each step, so a step that finds no
    // camera does nothing.
    Ref<Camera> handle = camera;
    m_tweens.Vec3(t.position(), targetTransform.position(), transitionDuration, [handle](glm::vec3 p) {
        if (Camera* c = handle.get()) {
            c->transform().SetPosition(p);
        }
    });
    m_tweens.Quat(t.rotation(), targetTransform.localRotation(), transitionDuration, [handle](glm::quat q) {
        if (Camera* c = handle.get()) {
            c->transform().SetRotation(q);
        }
    });
}

void CameraTransition::Update() {
    m_tweens.Update(static_cast<float>(Time::deltaTime()));
}

}  // namespace Zelvo::Project::Scripts::Core
