/*
 * Holds touches, joystick axes and key states in process-wide variables: the setters feed them and
 * the getters read back the latest value, which stays until it is set again or cleared.
 */
#include "platform/input.h"

#include <glm/common.hpp>

namespace Expo::Platform {

namespace {
std::vector<Touch>& Touches() {
    static std::vector<Touch> touches;
    return touches;
}
glm::vec2 g_joystick{0, 0};
// Indexed directly by the KeyCode value, so that value must be 0 or 1.
bool g_keys[2] = {false, false};
}  // namespace

int Input::touchCount() {
    return static_cast<int>(Touches().size());
}

Touch Input::GetTouch(int index) {
    if (index < 0 || index >= touchCount()) {
        return Touch();
    }
    return Touches()[static_cast<std::size_t>(index)];
}

void Input::SetTouches(std::vector<Touch> touches) {
    Touches() = std::move(touches);
}

void Input::ClearTouches() {
    Touches().clear();
}

glm::vec2 Input::joystick() {
    return g_joystick;
}

void Input::SetJoystick(glm::vec2 axes) {
    // Each axis is clamped separately: (3, -0.5) becomes (1, -0.5), and a full diagonal stays
    // longer than 1.
    g_joystick = glm::clamp(axes, glm::vec2(-1.f), glm::vec2(1.f));
}

bool Input::GetKey(KeyCode key) {
    return g_keys[static_cast<int>(key)];
}

void Input::SetKey(KeyCode key, bool down) {
    g_keys[static_cast<int>(key)] = down;
}

}  // namespace Expo::Platform
