/*
 * Runs an SDL2 window in which the UI model is drawn, and feeds it with mouse and keyboard input.
 * Open acquires video, window, GL context, UI renderer and sound in that order, and the destructor
 * of the shared state releases whatever was acquired, also when Open gives up halfway. A frame
 * first drains the SDL queue, turning events into touches, taps, scrolls and text, then settles
 * focus and joystick, and last fits the UI screen, draws and swaps. Pointer positions arrive in
 * window points with y down and are converted to UI units with y up before the UI sees them.
 */
#include "platform/gl/window.h"

#include <SDL.h>

#include <GL/gl.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "platform/engine.h"
#include "platform/gl/renderer.h"
#include "platform/gl/sound_output.h"
#include "platform/gl/world_renderer.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/sound.h"
#include "platform/ui.h"

namespace Expo::Platform::Gl {

namespace {

constexpr float kReferenceHeight = 1920.f;  // UI units from the bottom to the top of the window.
// Measured in window points, so the threshold does not change with the UI scale. A move of 3
// across and 5 down is 5.83 points and still a tap; 4 across and 5 down is 6.40 and a drag.
constexpr float kClickSlopPoints = 6.f;     // A press that moves further is a drag, not a tap.
// Ten notches cross the whole scroll range, however long the content is.
constexpr float kWheelStep = 0.1f;          // Normalised scroll per wheel notch.

// SDL keeps just the latest message, so this has to run before another SDL call can replace it.
std::string SdlError(const std::string& what) {
    return what + ": " + SDL_GetError();
}

// Drops the last UTF-8 character.
std::string WithoutLastCharacter(std::string text) {
    while (!text.empty()) {
        const unsigned char c = static_cast<unsigned char>(text.back());
        text.pop_back();
        // Continuation bytes have the form 10xxxxxx, so popping goes on until a byte of another
        // form has been removed too. For the bytes 61 C3 A9, A9 is a continuation, C3 ends the
        // loop, and 61 remains.
        if ((c & 0xC0) != 0x80) {
            break;
        }
    }
    return text;
}

}  // namespace

struct PlayerWindow::State {
    WindowOptions options;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<UiRenderer> ui;
    // Set after SDL_InitSubSystem succeeds, so the destructor's quit is matched by a successful
    // init.
    bool sdlStarted = false;
    std::shared_ptr<SdlSoundOutput> sound;  // The client's sounds; null without an audio device.

    bool pressed = false;
    bool dragging = false;
    UI::Vector2 pressAt{0, 0};     // Window points.
    UI::Vector2 lastTouch{0, 0};   // UI units.
    UI::Vector2 frameTouch{0, 0};  // Where the touch was when this frame's events began.
    // Lets Frame tell a resting press, which still needs a touch for this frame, from one that
    // already reported an event.
    bool touchedThisFrame = false;
    Ref<UI::InputField> editing;                 // The input that gets typed text, until focus moves.
    Ref<UI::ScrollRect> dragged;                 // The scroll area a drag started on.
    std::array<bool, SDL_NUM_SCANCODES> held{};  // Keys down, by the events seen.

    ~State() {
        if (sound) {
            // Another output may have been installed since Open; that one is left in place.
            if (Sound::Output() == sound) {
                Sound::SetOutput(nullptr);
            }
            sound.reset();
        }
        // The picture callback holds a raw pointer to this state, so it is withdrawn before the
        // renderer and the context go away.
        SetWindowPictures(nullptr);
        Input::ClearTouches();
        Input::SetJoystick({0, 0});
        if (context != nullptr) {
            // GL objects are deleted through the current context, so the renderer is destroyed
            // while the context is bound.
            SDL_GL_MakeCurrent(window, context);
            ui.reset();
            // Released first: a thread still holding a GLX context cannot make an EGL one current.
            SDL_GL_MakeCurrent(window, nullptr);
            SDL_GL_DeleteContext(context);
        }
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        if (sdlStarted) {
            SDL_StopTextInput();
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }

    // Window points to UI units (y up).
    UI::Vector2 ToUi(float x, float y) const {
        // The divisor is the window's size in points, the unit of mouse events, not its drawable
        // pixels, which can be more on a high-DPI display. In a 432 x 768 window with a 1080 x
        // 1920 screen, the point (108, 192) becomes (270, 1440). The max calls below prevent
        // division by zero.
        int w = 1;
        int h = 1;
        SDL_GetWindowSize(window, &w, &h);
        return {x * static_cast<float>(Screen::width()) / static_cast<float>(std::max(w, 1)),
                (static_cast<float>(h) - y) * static_cast<float>(Screen::height()) /
                    static_cast<float>(std::max(h, 1))};
    }

    void FitScreen(int pixelWidth, int pixelHeight) {
        // Only the shape of the drawable matters: 432 x 768 pixels give 2.5 units a pixel and a
        // width of 1080, and 864 x 1536 pixels give 1080 as well.
        const float units = kReferenceHeight / static_cast<float>(std::max(pixelHeight, 1));
        Screen::SetSize(static_cast<int>(std::lround(static_cast<float>(pixelWidth) * units)),
                        static_cast<int>(kReferenceHeight));
    }

    // Null covers three cases: nothing selected, a selection that is no input field, and a field
    // that is not interactable. Callers take it to mean that typed keys have no receiver.
    UI::InputField* Focused() {
        GameObject* selected = UI::EventSystem::currentSelectedGameObject();
        UI::InputField* input = selected != nullptr ? selected->GetComponent<UI::InputField>() : nullptr;
        return input != nullptr && input->IsInteractable() ? input : nullptr;
    }

    // The edit of an input that lost focus ends, as when a person taps elsewhere.
    void FollowFocus() {
        UI::InputField* focused = Focused();
        if (editing && editing.get() != focused) {
            // The field is cleared before EndEdit runs, so if a callback leads back here the same
            // edit does not end twice. The local reference still names the input for the call.
            Ref<UI::InputField> was = editing;
            editing = nullptr;
            was->EndEdit();
        }
        if (focused != nullptr) {
            editing = focused;
        }
    }

    void Type(const char* text) {
        if (UI::InputField* input = Focused()) {
            // Recorded at once, so an input selected and typed into within one frame still gets
            // its EndEdit when focus moves.
            editing = input;
            input->SetText(input->text() + text);  // Filtered and cut by the input's rules.
        }
    }

    void Scroll(UI::Vector2 at, float notches) {
        UI::ScrollRect* scroll = ScrollAt(at);
        if (scroll == nullptr) {
            return;
        }
        // An area that scrolls both ways takes the wheel vertically. The signs differ: from 0.5,
        // one positive notch leads to 0.6 vertically but to 0.4 horizontally.
        if (scroll->vertical) {
            scroll->SetVerticalNormalizedPosition(scroll->verticalNormalizedPosition() +
                                                  notches * kWheelStep);
        } else if (scroll->horizontal) {
            scroll->SetHorizontalNormalizedPosition(scroll->horizontalNormalizedPosition() -
                                                    notches * kWheelStep);
        }
    }

    static UI::ScrollRect* ScrollAt(UI::Vector2 at) {
        // The hit element is usually something inside the scroll area, so the search climbs
        // through the parents and stops at the nearest enabled one. Nothing under the pointer
        // gives null.
        for (GameObject* o = UI::RaycastAt(at); o != nullptr; o = o->parent()) {
            if (UI::ScrollRect* scroll = o->GetComponent<UI::ScrollRect>();
                scroll != nullptr && scroll->enabled()) {
                return scroll;
            }
        }
        return nullptr;
    }

    // A drag moves the content with the pointer: by the part of the content that lies outside the view.
    static void Drag(UI::ScrollRect& scroll, UI::Vector2 delta) {
        if (!scroll.content) {
            return;
        }
        const UI::Vector2 content = scroll.content->size();
        const UI::Vector2 view = scroll.viewport
                                     ? scroll.viewport->size()
                                     : scroll.gameObject().GetComponent<UI::RectTransform>()->size();
        // This is the distance that the normalised range 0 to 1 stands for. With content 3000 high
        // in a view of 1000, 2000 units are hidden, so a pointer move of 200 up lowers the
        // position by 0.1.
        const UI::Vector2 hidden = content - view;
        UI::Vector2 position = scroll.normalizedPosition();
        // Content that fits its view has nothing to scroll, and a hidden size of zero would divide
        // by zero.
        if (scroll.vertical && hidden.y > 0) {
            position.y -= delta.y / hidden.y;
        }
        if (scroll.horizontal && hidden.x > 0) {
            position.x -= delta.x / hidden.x;
        }
        scroll.SetNormalizedPosition(position);
    }

    void Touch(TouchPhase phase, UI::Vector2 at) {
        Platform::Touch touch;
        touch.position = at;
        // A new press starts its own movement, so its delta is zero and the jump from the previous
        // press's position is not counted.
        if (phase == TouchPhase::Began) {
            frameTouch = at;
        }
        // Movement since the previous frame, however many motion events it had.
        touch.deltaPosition = at - frameTouch;
        touch.phase = phase;
        lastTouch = at;
        touchedThisFrame = true;
        Input::SetTouches({touch});
    }

    void Joystick() {
        const auto& keys = held;
        glm::vec2 axes{0, 0};
        if (Focused() == nullptr) {  // Letters typed into an input do not walk.
            // Opposite keys cancel out, and a letter held together with its arrow still counts
            // once.
            axes.x += (keys[SDL_SCANCODE_D] || keys[SDL_SCANCODE_RIGHT]) ? 1.f : 0.f;
            axes.x -= (keys[SDL_SCANCODE_A] || keys[SDL_SCANCODE_LEFT]) ? 1.f : 0.f;
            axes.y += (keys[SDL_SCANCODE_W] || keys[SDL_SCANCODE_UP]) ? 1.f : 0.f;
            axes.y -= (keys[SDL_SCANCODE_S] || keys[SDL_SCANCODE_DOWN]) ? 1.f : 0.f;
        }
        Input::SetJoystick(axes);
    }

    // Handles one event; false when the window is to close.
    bool Handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
                return false;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    return false;
                }
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    held.fill(false);  // Keys let go elsewhere send no key-up here.
                }
                break;
            case SDL_KEYUP:
                if (e.key.keysym.scancode < SDL_NUM_SCANCODES) {
                    held[e.key.keysym.scancode] = false;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    pressed = true;
                    dragging = false;
                    pressAt = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
                    Touch(TouchPhase::Began, ToUi(pressAt.x, pressAt.y));
                    // Touch has just stored the converted position in lastTouch, so the lookup
                    // must come after it.
                    dragged = ScrollAt(lastTouch);
                }
                break;
            case SDL_MOUSEMOTION:
                if (pressed) {
                    const UI::Vector2 now{static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
                    // Once set, this stays set until the next press: a pointer that returns to its
                    // starting point does not turn the drag back into a tap.
                    dragging = dragging || glm::length(now - pressAt) > kClickSlopPoints;
                    // Saved before Touch overwrites it. The scroll area needs the step of this one
                    // event; the touch's own delta runs from the start of the frame and would
                    // count earlier motion again. With positions 100, 110 and 125 in one frame,
                    // the touch deltas are 10 and 25, the scroll steps 10 and 15.
                    const UI::Vector2 before = lastTouch;
                    Touch(TouchPhase::Moved, ToUi(now.x, now.y));
                    if (dragging && dragged) {
                        Drag(*dragged, lastTouch - before);
                    }
                }
                break;
            case SDL_MOUSEBUTTONUP:
                // A release whose press was not seen here, such as one begun outside the window,
                // is ignored.
                if (e.button.button == SDL_BUTTON_LEFT && pressed) {
                    pressed = false;
                    dragged = nullptr;
                    const UI::Vector2 at =
                        ToUi(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                    Input::ClearTouches();
                    if (!dragging) {
                        UI::TapAt(at);
                        // Run right after the tap, so the old input's edit ends before later
                        // events in the queue are handled.
                        FollowFocus();
                    }
                }
                break;
            case SDL_MOUSEWHEEL: {
                int x = 0;
                int y = 0;
                // The wheel event's x and y are scroll amounts, so the pointer's position is asked
                // for separately.
                SDL_GetMouseState(&x, &y);
                Scroll(ToUi(static_cast<float>(x), static_cast<float>(y)), static_cast<float>(e.wheel.y));
                break;
            }
            case SDL_TEXTINPUT:
                Type(e.text.text);
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.scancode < SDL_NUM_SCANCODES) {
                    held[e.key.keysym.scancode] = true;
                }
                // Key repeat is ignored for Esc, so holding it goes back one step. Backspace below
                // accepts repeats and keeps deleting while held.
                if (e.key.keysym.sym == SDLK_ESCAPE && e.key.repeat == 0) {
                    if (options.onBack) {
                        options.onBack();
                    }
                } else if (e.key.keysym.sym == SDLK_BACKSPACE) {
                    if (UI::InputField* input = Focused(); input != nullptr && !input->text().empty()) {
                        input->SetText(WithoutLastCharacter(input->text()));
                    }
                } else if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) {
                    if (UI::InputField* input = Focused()) {
                        // Both the edit and the selection are cleared, since FollowFocus runs
                        // later in the frame: a remaining edit would be ended a second time, and a
                        // remaining selection would start a new one.
                        editing = nullptr;
                        input->EndEdit();
                        UI::EventSystem::SetSelectedGameObject(nullptr);
                    }
                }
                break;
            default:
                break;
        }
        return true;
    }
};

Result<std::unique_ptr<PlayerWindow>> PlayerWindow::Open(WindowOptions options) {
    auto state = std::make_unique<State>();
    state->options = std::move(options);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return Failure{SdlError("the window needs a display (set DISPLAY, or run under xvfb-run)")};
    }
    state->sdlStarted = true;
    // Without a display SDL falls back to drivers that show nothing; a window nobody sees is
    // no player window, unless the driver was asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") &&
        SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
        return Failure{
            "the window needs a display (set DISPLAY, or run under xvfb-run); SDL found only its \"" +
            driver + "\" video driver"};
    }
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    state->window =
        SDL_CreateWindow(state->options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         std::max(state->options.width, 64), std::max(state->options.height, 64),
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (state->window == nullptr) {
        return Failure{SdlError("the window cannot be opened (an OpenGL driver is needed: libgl1-mesa-dri)")};
    }
    state->context = SDL_GL_CreateContext(state->window);
    if (state->context == nullptr) {
        return Failure{SdlError("the driver offers no OpenGL 3.3 core context")};
    }
    // Creating the renderer makes GL calls, which need a current context.
    SDL_GL_MakeCurrent(state->window, state->context);
    SDL_GL_SetSwapInterval(0);  // The engine's clock paces the frames.
    Result<std::unique_ptr<UiRenderer>> ui = UiRenderer::Create();
    if (!ui) {
        return Failure{ui.Error()};
    }
    state->ui = std::move(*ui);
    // Sound through SDL: a machine without an audio device plays the app silently.
    if (Result<std::shared_ptr<SdlSoundOutput>> sound = SdlSoundOutput::Open(); sound) {
        state->sound = std::move(*sound);
        Sound::SetOutput(state->sound);
        Log::Info("window: sound through SDL's \"" + state->sound->driver() + "\" audio driver");
    } else {
        Log::Warning("window: " + sound.Error() + "; the app plays without sound");
    }
    // Render targets draw in this context while the window is open (the engine runs on this thread).
    State* shown = state.get();
    SetWindowPictures([shown](const Camera& camera, int width, int height) -> Result<Image> {
        if (SDL_GL_MakeCurrent(shown->window, shown->context) != 0) {
            return Failure{SdlError("the window's OpenGL context cannot be made current")};
        }
        return shown->ui->world().Picture(camera, width, height);
    });
    // SDL sends text events while text input is on. It stays on for the window's lifetime, and
    // Type drops text that has no focused input.
    SDL_StartTextInput();
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(state->window, &w, &h);
    // Gives the UI screen its size before the first Frame, whose events are converted with it.
    state->FitScreen(w, h);
    return std::unique_ptr<PlayerWindow>(new PlayerWindow(std::move(state)));
}

PlayerWindow::PlayerWindow(std::unique_ptr<State> state) : m_state(std::move(state)) {}

PlayerWindow::~PlayerWindow() {
    // Guards the division when no frame was drawn. As an example, 0.3 seconds over 120 frames is
    // logged as 2.50 ms. The state, with window and context, is released after this body.
    if (m_stats.frames > 0) {
        char line[160];
        std::snprintf(line, sizeof line, "window: %ld frames, %.2f ms of drawing a frame on average",
                      m_stats.frames, 1000.0 * m_stats.drawSeconds / static_cast<double>(m_stats.frames));
        Log::Info(line);
    }
}

bool PlayerWindow::Frame() {
    State& s = *m_state;
    // Must precede the event loop, because Touch measures movement from here.
    s.frameTouch = s.lastTouch;
    s.touchedThisFrame = false;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (!s.Handle(event)) {
            // Closing stops at once: later events stay unhandled and no further frame is drawn or
            // counted.
            return false;
        }
    }
    if (s.pressed && !s.touchedThisFrame) {
        // A press held still is reported too, with a delta of zero, since frameTouch equals
        // lastTouch here.
        s.Touch(TouchPhase::Stationary, s.lastTouch);
    }
    // Catches focus changes that did not come from a tap, and comes before drawing so the picture
    // shows the ended edit.
    s.FollowFocus();
    s.Joystick();
    // The measured time leaves out event handling but includes the buffer swap.
    const auto start = std::chrono::steady_clock::now();
    SDL_GL_MakeCurrent(s.window, s.context);
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(s.window, &w, &h);
    s.FitScreen(w, h);
    s.ui->Draw(w, h);
    SDL_GL_SwapWindow(s.window);
    m_stats.drawSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++m_stats.frames;
    return true;
}

// Draws afresh without swapping, so the window keeps showing its last frame and the statistics do
// not change.
Result<Image> PlayerWindow::Capture() {
    State& s = *m_state;
    if (SDL_GL_MakeCurrent(s.window, s.context) != 0) {
        return Failure{SdlError("the window's OpenGL context cannot be made current")};
    }
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(s.window, &w, &h);
    s.FitScreen(w, h);
    s.ui->Draw(w, h);  // Into the back buffer, read before the next swap replaces it.
    return ReadFramebuffer(w, h);
}

}  // namespace Expo::Platform::Gl
