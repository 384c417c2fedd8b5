/*
 * Picks the main camera and fills render targets, handing the drawing itself to a replaceable
 * hook. Render offers the camera and its target to the hook and falls back to a plain background
 * fill, while a screenshot is a single colour at screen size.
 */
#include "platform/world3d/camera.h"

#include "platform/ui/rect.h"

namespace Expo::Platform {

namespace {

Camera::RenderHook& Hook() {
    // A function-local static is built on first use, so a hook can be installed during static
    // initialization elsewhere.
    static Camera::RenderHook hook;
    return hook;
}

}  // namespace

std::shared_ptr<Material>& RenderSettings::skybox() {
    static std::shared_ptr<Material> sky;
    return sky;
}

void Camera::SetRenderHook(RenderHook hook) {
    Hook() = std::move(hook);
}

Camera* Camera::main() {
    for (GameObject* o : GameObject::FindGameObjectsWithTag("MainCamera")) {
        for (Camera* c : o->GetComponents<Camera>()) {
            if (c->enabled()) {
                return c;
            }
        }
    }
    return nullptr;
}

int Camera::pixelWidth() const {
    return targetTexture ? targetTexture->width() : Screen::width();
}

int Camera::pixelHeight() const {
    return targetTexture ? targetTexture->height() : Screen::height();
}

void Camera::Render() {
    ++m_renders;
    if (!targetTexture) {
        return;
    }
    // The target is kept alive through the draw even if the hook's work replaces it.
    std::shared_ptr<RenderTexture> target = targetTexture;
    // A hook that returns false has declined the draw, and the target then gets the background
    // colour.
    if (!Hook() || !Hook()(*this, *target)) {
        target->Fill(backgroundColor);
    }
}

std::shared_ptr<Texture2D> CaptureScreenshotAsTexture() {
    auto shot = std::make_shared<Texture2D>(Screen::width(), Screen::height());
    const Camera* camera = Camera::main();
    // A main camera that renders into a texture does not supply the screen's colour, so the shot
    // is black then, as it is with no camera.
    shot->Fill(camera != nullptr && !camera->targetTexture ? camera->backgroundColor : Color::Black());
    shot->SetName("Screenshot");
    return shot;
}

}  // namespace Expo::Platform
