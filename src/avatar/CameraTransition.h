// Moves the scene's main camera to a view position with a tween.
//
// Position and rotation are tweened together over transitionDuration with the
// default (linear) ease: the position to the target's world position, the rotation
// to the target's local rotation along the short arc. A move started while another
// runs adds its tweens beside the running ones on the same camera.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/engine.h"
#include "platform/tween.h"
#include "platform/world3d/camera.h"

namespace Zelvo::Project::Scripts::Core {

struct TransformPose {
    glm::vec3 position{0, 0, 0};
    glm::quat rotation{1, 0, 0, 0};
};

class CameraTransition : public Expo::Platform::Component {
public:
    float transitionDuration = 1.f;  // seconds
    Expo::Platform::Ref<Expo::Platform::Camera> camera;

    void ChangeCameraPosition(const Expo::Platform::Transform& targetTransform);

    const TransformPose& lastTransform() const {
        return m_lastTransform;
    }  // The camera's pose at the last move.
    bool isMoving() const { return m_tweens.ActiveCount() > 0; }

protected:
    void Awake() override;
    void Update() override;

private:
    Expo::Platform::TweenRunner m_tweens;
    TransformPose m_lastTransform;
};

}  // namespace Zelvo::Project::Scripts::Core
