// The orbit camera and its rotation panel: a finger dragged on the panel (the left half
// of the screen) turns the view, whether its events come from a script or from the touches
// of a desktop front end (a touch that begins on the panel, where no button takes it); the camera follows the
// avatar at `distance` behind the pivot (in front of it when negative: first person), smoothed over 0.3 s.
#pragma once

#include <glm/vec2.hpp>

#include "platform/engine.h"
#include "platform/world3d.h"

namespace Zelvo::InGameAssets::Character_Movement::CharacterMovement::For_Mobile::Scripts {

class CameraController : public Expo::Platform::Component {
public:
    static constexpr float kSmoothTime = 0.3f;

    Expo::Platform::Ref<Expo::Platform::GameObject> player;  // followed
    float piovtY = 1.5f;
    float distance = 1.5f;
    float xSpeed = 0.2f;
    float ySpeed = 0.2f;
    float yMinLimit = -20.f;
    float yMaxLimit = 60.f;
    Expo::Platform::Ref<Expo::Platform::GameObject> cameraTransform;

    void CameraSet();  // places the camera (every physics step)

    void OnPointerDown(int pointerId);
    void OnPointerUp(int pointerId);
    void OnDrag(int pointerId, glm::vec2 delta);  // movement since the last drag event, pixels

    static float ClampAngle(float angle, float min, float max);

    float yaw() const { return m_x; }
    float pitch() const { return m_y; }
    float targetYaw() const { return m_targetX; }
    float targetPitch() const { return m_targetY; }

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    glm::vec3 m_pivotOffset{0};
    float m_x = 0, m_y = 0;
    float m_targetX = 0, m_targetY = 0, m_targetDistance = 0;
    float m_xVelocity = 0, m_yVelocity = 0;
    Expo::Platform::Ref<Expo::Platform::CharacterController> m_cameraCc;
    int m_firstPointerId = -1;
    int m_touchId = -1;  // the touch that began on the panel, while it lasts
};

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt);

}  // namespace Zelvo::InGameAssets::Character_Movement::CharacterMovement::For_Mobile::Scripts
