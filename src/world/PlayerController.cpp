/*
 * Turns a drag on the on-screen stick, or the platform's joystick input when there is no drag,
 * into the heading and steps of the hub's avatar. The drag handlers only record points and place
 * the knob; FixedUpdate reads those points, moves the avatar and then lets the camera follow.
 * Nothing moves until TakeAvatar has found an avatar in the hub.
 */
#include "world/PlayerController.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "app/AnimationController.h"
#include "platform/input.h"
#include "world/CameraController.h"
#include "world/MultiplayerReferenceManager.h"

namespace Zelvo::Extension_Assets::Controllers::Character_Movement::CharacterMovement::For_Mobile::Scripts {

using namespace Expo::Platform;
using Project::Scripts::Multiplayer::MultiplayerReferenceManager;

// Measured from +z towards +x and brought into 0 to 360: a forward of (1, 0, 0) gives 90, and (-1,
// 0, 0) gives -90, returned as 270.
float YawOf(const Transform& transform) {
    const glm::vec3 f = transform.forward();
    float yaw = glm::degrees(std::atan2(f.x, f.z));
    return yaw < 0 ? yaw + 360.f : yaw;
}

void PlayerController::OnEnable() {
    TakeAvatar();
    if (Camera* main = Camera::main()) {
        m_cameraTransform = &main->gameObject();
    }
    if (UI::RectTransform* knob = pointer.get()) {
        const UI::Vector2 c = knob->LocalCenter();
        // The knob's place at enabling is its rest position, to which OnEndDrag returns it.
        m_centerPos = {c.x, c.y};
    }
    if (UI::RectTransform* base = background.get()) {
        m_r = base->width() / 2.f;
    }
}

// Leaves the earlier references untouched when the hub has no avatar, so it has to run again once
// one exists.
void PlayerController::TakeAvatar() {
    MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance();
    if (hub == nullptr || !hub->player) {
        return;
    }
    player = hub->player;
    GameObject& avatar = *hub->player;
    m_anim = avatar.GetComponentInChildren<Animator>(true);
    animationController = avatar.GetComponentInChildren<Project::Scripts::Core::AnimationController>(true);
    CharacterController* capsule = avatar.GetComponent<CharacterController>();
    // An avatar without a CharacterController gets one, since Step and the fall both move it
    // through that.
    m_playerCc = capsule != nullptr ? capsule : &avatar.AddComponent<CharacterController>();
}

void PlayerController::OnBeginDrag(glm::vec2 position) {
    // Both points start equal, so the drag is zero until the finger moves.
    m_beginPos = position;
    m_dragPos = position;
}

void PlayerController::OnDrag(glm::vec2 position) {
    m_dragPos = position;
    if (UI::RectTransform* knob = pointer.get()) {
        const glm::vec2 at = m_centerPos + KnobOffset();
        knob->SetLocalCenter({at.x, at.y});
    }
}

void PlayerController::OnEndDrag() {
    m_beginPos = {0, 0};
    m_dragPos = {0, 0};
    if (UI::RectTransform* knob = pointer.get()) {
        knob->SetLocalCenter({m_centerPos.x, m_centerPos.y});
    }
}

glm::vec2 PlayerController::KnobOffset() const {
    const glm::vec2 drag = m_dragPos - m_beginPos;
    const float length = glm::length(drag);
    // Keeps the knob within the background: with a radius of 50, a drag of (60, 80) has length 100
    // and becomes (30, 40).
    return length > m_r && length > 0 ? drag * (m_r / length) : drag;
}

glm::vec2 PlayerController::Stick() const {
    // Left unclamped, because only its direction and whether it is zero matter; a longer drag does
    // not walk faster.
    const glm::vec2 drag = m_dragPos - m_beginPos;
    // The keys of a desktop front end stand in for a finger on the stick.
    return glm::length(drag) > 0 ? drag : Input::joystick();
}

void PlayerController::Heading() {
    const glm::vec2 drag = Stick();
    // At rest the last direction is kept, which also avoids normalizing a zero vector.
    if (glm::length(drag) > 0) {
        m_v2 = glm::normalize(drag);
    }
    // Stick up is 0 and right is 90, counted from the camera's heading: right with the camera at
    // 90 faces the avatar to 180.
    float angle = glm::degrees(std::atan2(m_v2.x, m_v2.y));
    if (angle < 0) {
        angle += 360.f;
    }
    if (GameObject* cam = m_cameraTransform.get()) {
        angle += YawOf(cam->transform());
    }
    player->transform().SetEulerAngles({0, angle, 0});
}

void PlayerController::Step(float dt) {
    if (CharacterController* capsule = m_playerCc.get()) {
        capsule->Move(player->transform().forward() * dt * moveSpeed);
    }
}

void PlayerController::FixedUpdate() {
    if (!player || player->IsDestroyPending()) {
        return;
    }
    const float dt = static_cast<float>(Time::deltaTime());
    if (!isUserBusy) {
        const bool moving = glm::length(Stick()) > 0;
        // In first person the heading is set on every tick, so the avatar turns with the camera
        // even while standing. In third person it turns only when moving, and before the step, so
        // that the step follows the new direction.
        if (isFirstPersonView) {
            if (moving) {
                Step(dt);
            }
            if (m_anim) {
                m_anim->SetBool("walk", moving);
            }
            Heading();
        } else {
            if (moving) {
                Heading();
                Step(dt);
            }
            if (m_anim) {
                m_anim->SetBool("walk", moving);
            }
        }
        // Falling is a steady 10 units a second without acceleration, which is 0.2 for a tick of
        // 0.02 seconds.
        if (CharacterController* capsule = m_playerCc.get(); capsule != nullptr && !capsule->isGrounded()) {
            capsule->Move({0, -10.f * dt, 0});
        }
    }
    // Runs after the movement so the camera uses this tick's position, and also while isUserBusy
    // holds the avatar still.
    if (auto* camera = cameraController.get()) {
        camera->CameraSet();
    }
}

}  // namespace
   // Zelvo::Extension_Assets::Controllers::Character_Movement::CharacterMovement::For_Mobile::Scripts
