/*
 * Turns one-finger drags on a screen panel into an orbiting camera around the player. Update
 * follows a single finger and OnDrag changes only the target angles. CameraSet then eases the
 * current angles towards those targets and moves the camera behind the player. OnEnable must have
 * run first, since it sets up the capsule CameraSet moves, the pivot offset and the starting
 * angles.
 */
#include "world/CameraController.h"

#include <algorithm>
#include <cmath>

#include "platform/input.h"
#include "platform/ui.h"
#include "world/MultiplayerReferenceManager.h"

namespace Zelvo::InGameAssets::Character_Movement::CharacterMovement::For_Mobile::Scripts {

using namespace Expo::Platform;
using Project::Scripts::Multiplayer::MultiplayerReferenceManager;

namespace {

float Repeat(float t, float length) {
    // Wraps negatives upwards as well: -30 with length 360 gives -30 + 360 = 330. The clamp
    // catches rounding at the ends.
    return std::clamp(t - std::floor(t / length) * length, 0.f, length);
}

float DeltaAngle(float current, float target) {
    // Gives the shortest signed turn: from 350 to 10, -340 wraps to 20; from 10 to 350, 340
    // becomes -20.
    float delta = Repeat(target - current, 360.f);
    if (delta > 180.f) {
        delta -= 360.f;
    }
    return delta;
}

// A damped spring step whose velocity the caller keeps between frames. From 0 to 10 at rest, with
// smoothTime 0.2 and dt 0.1, omega is 10, x is 1 and exp about 0.368, so the output is 10 - 20 *
// 0.368, about 2.63.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.f / smoothTime;
    const float x = omega * dt;
    const float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // True when the step has passed the target; it then stops there with zero velocity. The lower
    // bound on dt avoids dividing by zero.
    if ((target - current > 0.f) == (output > target)) {
        output = target;
        velocity = (output - target) / std::max(dt, 1e-6f);
    }
    return output;
}

}  // namespace

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt) {
    // Moves the target to the nearest equivalent angle: 350 to 10 becomes 350 to 370, so the
    // camera turns 20 degrees and not 340 back.
    return SmoothDamp(current, current + DeltaAngle(current, target), velocity, smoothTime, dt);
}

float CameraController::ClampAngle(float angle, float min, float max) {
    // At most one turn is added or removed: 370 becomes 10, but 730 becomes 370 before clamping.
    // min must not exceed max.
    if (angle < -360.f) {
        angle += 360.f;
    }
    if (angle > 360.f) {
        angle -= 360.f;
    }
    return std::clamp(angle, min, max);
}

void CameraController::Awake() {
    auto* rect = gameObject().GetComponent<UI::RectTransform>();
    if (rect == nullptr) {
        rect = &gameObject().AddComponent<UI::RectTransform>();
    }
    // The left-over pixel of an odd width is dropped by integer division. This rectangle is what
    // Update tests new touches against.
    rect->SetSize({static_cast<float>(Screen::width() / 2), static_cast<float>(Screen::height())});
}

void CameraController::OnEnable() {
    if (GameObject* cam = cameraTransform.get()) {
        CharacterController* capsule = cam->GetComponent<CharacterController>();
        if (capsule == nullptr) {
            capsule = &cam->AddComponent<CharacterController>();
        }
        capsule->radius = 0;
        capsule->height = 0;
        capsule->center = {0, 0, 0};
        m_cameraCc = capsule;
        const glm::vec3 euler = cam->transform().eulerAngles();
        m_x = m_targetX = euler.x;
        m_y = m_targetY = ClampAngle(euler.y, yMinLimit, yMaxLimit);
    }
    m_pivotOffset = {0, piovtY, 0};
    m_targetDistance = distance;
    MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance();
    if (hub != nullptr && hub->player) {
        player = hub->player;
    }
}

void CameraController::Update() {
    if (Input::touchCount() < 1) {
        // With no touches left, a finger still being tracked is released here, so a missed end
        // event cannot block the next drag.
        if (m_touchId != -1) {
            OnPointerUp(m_touchId);
            m_touchId = -1;
        }
        return;
    }
    const Touch touch = Input::GetTouch(0);
    if (touch.phase == TouchPhase::Began && m_touchId == -1) {
        const UI::Vector2 at{touch.position.x, touch.position.y};
        // Tested only when the touch begins, so a drag may leave the panel and still turn the
        // camera, while one starting on a control never does.
        if (UI::ScreenRectOf(gameObject()).Contains(at) && UI::SelectableAt(at) == nullptr) {
            m_touchId = touch.fingerId;
            OnPointerDown(m_touchId);
        }
    } else if (touch.fingerId == m_touchId && touch.phase == TouchPhase::Moved) {
        OnDrag(m_touchId, touch.deltaPosition);
    } else if (touch.fingerId == m_touchId &&
               (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled)) {
        OnPointerUp(m_touchId);
        m_touchId = -1;
    }
}

void CameraController::OnPointerDown(int pointerId) {
    if (m_firstPointerId == -1) {
        m_firstPointerId = pointerId;
    }
}

void CameraController::OnPointerUp(int pointerId) {
    if (pointerId == m_firstPointerId) {
        m_firstPointerId = -1;
    }
}

void CameraController::OnDrag(int pointerId, glm::vec2 delta) {
    (void)pointerId;  // any drag on the panel counts while a finger is tracked
    if (m_firstPointerId == -1) {
        return;
    }
    m_targetX += delta.x * xSpeed;
    m_targetY -= delta.y * ySpeed;
    // Clamping the target itself means dragging past a limit stores no excess, and dragging back
    // responds at once.
    m_targetY = ClampAngle(m_targetY, yMinLimit, yMaxLimit);
}

void CameraController::CameraSet() {
    GameObject* followed = player.get();
    CharacterController* capsule = m_cameraCc.get();
    GameObject* cam = cameraTransform.get();
    if (followed == nullptr || capsule == nullptr || cam == nullptr) {
        return;
    }
    const float dt = static_cast<float>(Time::deltaTime());
    m_x = SmoothDampAngle(m_x, m_targetX, m_xVelocity, kSmoothTime, dt);
    m_y = SmoothDampAngle(m_y, m_targetY, m_yVelocity, kSmoothTime, dt);
    // m_y is the pitch and m_x the yaw. The rotation is read back afterwards, so the position
    // below uses this frame's angles.
    cam->transform().SetEulerAngles({m_y, m_x, 0});
    const glm::quat rotation = cam->transform().rotation();
    // Steps back from the pivot along the view direction: with no rotation and a distance of 5,
    // the camera sits at z - 5.
    const glm::vec3 target =
        followed->transform().position() + m_pivotOffset + rotation * glm::vec3(0, 0, -distance);
    // Move takes a displacement, not a position, hence the subtraction.
    capsule->Move(target - cam->transform().position());
}

}  // namespace Zelvo::InGameAssets::Character_Movement::CharacterMovement::For_Mobile::Scripts
