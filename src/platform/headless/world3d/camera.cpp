#include "platform/world3d/camera.h"

#include "platform/ui/rect.h"

namespace Expo::Platform {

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
    if (targetTexture) {
        targetTexture->Fill(backgroundColor);
    }
}

std::shared_ptr<Texture2D> CaptureScreenshotAsTexture() {
    auto shot = std::make_shared<Texture2D>(Screen::width(), Screen::height());
    const Camera* camera = Camera::main();
    shot->Fill(camera != nullptr && !camera->targetTexture ? camera->backgroundColor : Color::Black());
    shot->SetName("Screenshot");
    return shot;
}

}  // namespace Expo::Platform
