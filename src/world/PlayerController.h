// The on-screen joystick: a drag on it steers the local avatar, each physics step, in
// first-person (the avatar always faces the camera's yaw plus the stick) or third-person
// steering (it turns only while the stick is held). The camera is placed after every step.
//
// Pointer positions are screen pixels; the drag handlers are what the UI's drag events
// (or a visitor script) call.
#pragma once

#include <glm/vec2.hpp>

#include "platform/engine.h"
#include "platform/ui.h"
#include "platform/world3d.h"

namespace Zelvo::InGameAssets::Character_Movement::CharacterMovement::For_Mobile::Scripts {
class CameraController;
}
namespace Zelvo::Project::Scripts::Core {
class AnimationController;
}

namespace Zelvo::Extension_Assets::Controllers::Character_Movement::CharacterMovement::For_Mobile::Scripts {

class PlayerController : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<Expo::Platform::GameObject> player;  // the local avatar
    Expo::Platform::Ref<
        InGameAssets::Character_Movement::CharacterMovement::For_Mobile::Scripts::CameraController>
        cameraController;
    Expo::Platform::Ref<Expo::Platform::UI::RectTransform> background;  // the joystick base
    Expo::Platform::Ref<Expo::Platform::UI::RectTransform> pointer;     // its knob
    float moveSpeed = 4.f;                                              // world units per second
    Expo::Platform::Ref<Project::Scripts::Core::AnimationController> animationController;
    bool isUserBusy = false;
    bool isFirstPersonView = false;

    void OnBeginDrag(glm::vec2 position);  // a drag on the joystick starts
    void OnDrag(glm::vec2 position);       // it moves
    void OnEndDrag();                      // it ends: the knob returns

    glm::vec2 KnobOffset() const;  // where the knob is drawn, from its rest position
    float radius() const { return m_r; }

protected:
    void OnEnable() override;
    void FixedUpdate() override;

private:
    void TakeAvatar();
    void Step(float dt);
    void Heading();
    glm::vec2 Stick() const;  // the drag on the stick, else Input::joystick()

    Expo::Platform::Ref<Expo::Platform::CharacterController> m_playerCc;
    Expo::Platform::Ref<Expo::Platform::GameObject> m_cameraTransform;
    Expo::Platform::Ref<Expo::Platform::Animator> m_anim;
    glm::vec2 m_centerPos{0};
    glm::vec2 m_beginPos{0};
    glm::vec2 m_dragPos{0};
    glm::vec2 m_v2{0};
    float m_r = 0;
};

// The heading of a transform about the vertical axis, 0..360 degrees (0 = +z, 90 = +x). Read
// from the forward direction: Euler angles may express one heading as (180, 180 - y, 180).
float YawOf(const Expo::Platform::Transform& transform);

}  // namespace
   // Zelvo::Extension_Assets::Controllers::Character_Movement::CharacterMovement::For_Mobile::Scripts
