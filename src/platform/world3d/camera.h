// Cameras and render targets. The headless build draws nothing: rendering fills the
// target with the camera's clear colour, so sizes, targets and the order of operations
// can be checked exactly. A renderer outside the client library (the off-screen or
// window renderer) installs a render hook, and then a target holds a real picture.
#pragma once

#include <functional>
#include <memory>

#include "platform/engine.h"
#include "platform/world3d/texture.h"

namespace Expo::Platform {

// An RGBA image a camera renders into.
class RenderTexture : public Texture2D {
public:
    RenderTexture(int width, int height, int depth = 24)
        : Texture2D(width, height), m_depth(depth) {}  // Transparent black until rendered.
    int depth() const { return m_depth; }              // Depth-buffer bits (kept for callers).

private:
    int m_depth;
};

class Camera : public Component {
public:
    float fieldOfView = 60.f;                      // Vertical field of view in degrees.
    float nearClipPlane = 0.3f;                    // Nearest distance drawn.
    float farClipPlane = 1000.f;                   // Farthest distance drawn.
    Color backgroundColor = Color::Black();        // Clear colour.
    std::shared_ptr<RenderTexture> targetTexture;  // Render target; null renders to the screen.

    static Camera* main();  // First enabled camera on an active object tagged "MainCamera", or null.

    // Draws what a camera sees into its target; false when it could not (the clear fill stays).
    using RenderHook = std::function<bool(Camera& camera, RenderTexture& target)>;
    static void SetRenderHook(RenderHook hook);  // Replaces the hook (null: the clear fill only).

    int pixelWidth() const;   // Width of the target (the screen without one).
    int pixelHeight() const;  // Height of the target (the screen without one).
    void Render();            // Draws into the target through the hook, else fills it with backgroundColor.
    std::int64_t renderCount() const { return m_renders; }  // Renders so far.

private:
    std::int64_t m_renders = 0;
};

// What the world is drawn with beyond its objects.
class Material;
struct RenderSettings {
    static std::shared_ptr<Material>& skybox();  // The sky behind the main camera's view ("_Color"), or null.
};

// An image of the screen's size (the headless screen is the main camera's clear colour,
// black without a main camera).
std::shared_ptr<Texture2D> CaptureScreenshotAsTexture();

}  // namespace Expo::Platform
