// The player window: an SDL2 window with an OpenGL 3.3 context that shows the UI
// model and turns the mouse and keys into what the app reads.
//
// - The UI's screen follows the window: its height is the reference 1920 units and
//   its width follows the window's shape, so layouts anchor as on a phone.
// - A click (press and release without dragging) taps the element under the pointer
//   (UI::TapAt); a press held and moved is a touch for the components that read
//   touches (the camera's rotate panel); the wheel scrolls the scroll area under it.
// - WASD and the arrows drive Input::SetJoystick; Esc is the back key; typed text
//   goes to the focused input, Backspace deletes, Enter ends the edit.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/image.h"
#include "platform/result.h"

namespace Expo::Platform::Gl {

struct WindowOptions {
    std::string title = "Expo";
    int width = 432;  // Window size in screen points: a phone's 9:16.
    int height = 768;
    std::function<void()> onBack;  // The back key (Esc).
};

struct FrameStats {
    long frames = 0;
    double drawSeconds = 0;  // Time spent drawing and presenting, summed.
};

class PlayerWindow {
public:
    // Fails with what is missing: a display, SDL's video, an OpenGL 3.3 driver, the fonts.
    static Result<std::unique_ptr<PlayerWindow>> Open(WindowOptions options);
    ~PlayerWindow();
    PlayerWindow(const PlayerWindow&) = delete;
    PlayerWindow& operator=(const PlayerWindow&) = delete;

    // Handles the pending events and draws the UI; false once the window was closed.
    bool Frame();
    // The UI now as the window shows it, at the window's pixel size. One thread has one
    // kind of GL context current, so a window's screenshots come from here.
    Result<Image> Capture();
    const FrameStats& stats() const { return m_stats; }

private:
    struct State;
    explicit PlayerWindow(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
    FrameStats m_stats;
};

}  // namespace Expo::Platform::Gl
