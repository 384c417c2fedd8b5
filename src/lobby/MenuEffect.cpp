/*
 * Turns the object about z by computing the angle from the total elapsed time, not by adding to
 * the last angle.
 */
#include "lobby/MenuEffect.h"

#include <cmath>

namespace Zelvo::Project::Scripts::Menu_Scene {

using namespace Expo::Platform;

void MenuEffect::Start() {
    glm::vec3 angles = transform().localEulerAngles();
    // Angles above 180 become negative: 270 gives -90, so m_turn is -90.
    m_startAngle = angles.z > 180.f ? angles.z - 360.f : angles.z;
    m_turn = -180.f - m_startAngle;
    m_elapsed = 0;
    // A duration of zero or less means no spin, which keeps Update from dividing by zero.
    m_spinning = duration > 0.f;
}

void MenuEffect::Update() {
    if (!m_spinning) {
        return;
    }
    m_elapsed += Time::deltaTime();
    const double angle = m_startAngle + m_turn * (m_elapsed / duration);
    glm::vec3 angles = transform().localEulerAngles();
    // From -90 with a turn of -90, four durations give -450, wrapped to -90.
    angles.z = static_cast<float>(std::fmod(angle, 360.0));
    transform().SetLocalEulerAngles(angles);
}

void MenuEffect::OnDisable() {
    m_spinning = false;
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene
