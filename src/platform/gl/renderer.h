// Pictures of the UI model with OpenGL 3.3: in a desktop window or off screen.
//
// The UI model is the only source of what is shown: each frame the renderer draws the
// main camera's view of the 3D world (world_renderer.h) and the avatars' name plates,
// then walks
// the visible screen-space canvases in drawing order (see ui/screen_layout.h) and
// draws rectangles, images and raw images with their textures, rich text in the
// DejaVu fonts, toggles' boxes, inputs' carets, with the opacity of groups and the
// fade of views that are showing or hiding. Scroll areas clip their content.
//
// SDL2, EGL, GL and Dear ImGui stay inside this folder's sources. Nothing here is
// touched until a picture is asked for, so a run that takes no screenshot needs no GL.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/image.h"
#include "platform/result.h"

namespace Expo::Platform {
class Camera;
}

namespace Expo::Platform::Gl {

class WorldRenderer;

// Seconds a picture took, each part finished by the driver before the next starts.
struct DrawTimes {
    double world = 0;  // The 3D view.
    double ui = 0;     // Name plates and canvases.
};

// Draws the 3D view and the UI model into the GL context current on this thread.
class UiRenderer {
public:
    // Needs a current OpenGL 3.3 context; fails with what is missing (fonts, GL version).
    static Result<std::unique_ptr<UiRenderer>> Create();
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Draws into the bound framebuffer of `width` x `height` pixels; the UI's screen
    // (Screen::width() x height()) is scaled to fill it. With `times`, each part is
    // finished and timed (slower: for measurements).
    void Draw(int width, int height, DrawTimes* times = nullptr);
    WorldRenderer& world();  // The 3D view's renderer (render targets use it too).

private:
    struct State;
    explicit UiRenderer(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

// An off-screen GL context (EGL surfaceless, Mesa's software renderer where there is
// no GPU) with a framebuffer the UI is drawn into and read back from.
class OffscreenRenderer {
public:
    // Fails with a message naming what is missing (EGL, a driver, OpenGL 3.3).
    static Result<std::unique_ptr<OffscreenRenderer>> Create();
    ~OffscreenRenderer();
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    // The UI now, at that size (rows top to bottom); with `times`, how long each part took.
    Result<Image> Render(int width, int height, DrawTimes* times = nullptr);
    Result<Image> Picture(const Camera& camera, int width, int height);  // What a camera sees.

private:
    struct State;
    explicit OffscreenRenderer(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

// The UI now at the screen's size, through a process-wide off-screen renderer made
// on first use (its failure is kept and reported again on later calls).
Result<Image> CaptureScreen();
// Cameras with a target texture draw into it through the open window's renderer, or
// else through the process-wide off-screen one (made on first use); where neither can
// be had, the target keeps the plain clear fill. Idempotent.
void InstallRenderHook();
// The window's camera pictures (null when it closes); its context is current on this thread.
void SetWindowPictures(std::function<Result<Image>(const Camera&, int, int)> pictures);

// CaptureScreen written as a PNG; the file is replaced whole or not at all.
Result<void> SaveScreenshot(const std::string& path);
// A picture (or the failure to make one) written as a PNG, replaced whole or not at all.
Result<void> SavePng(const Result<Image>& picture, const std::string& path);
// The bound framebuffer's pixels, rows top to bottom, opaque.
Image ReadFramebuffer(int width, int height);

}  // namespace Expo::Platform::Gl
