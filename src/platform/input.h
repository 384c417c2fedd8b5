// Touch input as components read it each frame.
//
// The headless build has no touch screen: the touches are whatever was last set
// (by a visitor script, a test or a desktop front end) until they are set again
// or cleared. Positions and movements are in screen pixels, y up.
#pragma once

#include <vector>

#include <glm/vec2.hpp>

namespace Expo::Platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0, 0};
    glm::vec2 deltaPosition{0, 0};  // Movement since the previous frame.
    TouchPhase phase = TouchPhase::Began;
};

enum class KeyCode { Return, KeypadEnter };

class Input {
public:
    static int touchCount();           // Fingers on the screen now.
    static Touch GetTouch(int index);  // A touch by index; a default touch when out of range.
    static void SetTouches(std::vector<Touch> touches);  // Replaces the current touches.
    static void ClearTouches();                          // No finger on the screen.

    // The movement stick: x right, y forward, each -1..1 (0, 0 at rest). A desktop
    // front end sets it from the keys, a script or test directly; values are clamped.
    static glm::vec2 joystick();
    static void SetJoystick(glm::vec2 axes);

    // Keys held down now (a desktop front end, a script or a test sets them).
    static bool GetKey(KeyCode key);
    static void SetKey(KeyCode key, bool down);
};

}  // namespace Expo::Platform
