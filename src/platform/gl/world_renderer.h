// The 3D world drawn with OpenGL 3.3: every active MeshFilter with an enabled Renderer,
// seen by a camera, over the sky (RenderSettings::skybox's "_Color", else the camera's
// background colour). Parts are lit by one fixed light from above; textured parts show
// their pictures as they are, unlit, so a banner keeps its colours.
//
// The engine's transforms are left-handed (+X right, +Y up, +Z forward), as the
// components expect: the view matrix maps the camera's right to the picture's right.
#pragma once

#include <memory>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/image.h"
#include "platform/result.h"
#include "platform/world3d.h"

namespace Expo::Platform::Gl {

// The camera's view and projection for a picture of that aspect (width over height).
glm::mat4 ViewProjection(const Camera& camera, float aspect);
// Where a world point lands in a picture of width x height pixels (x right, y down from the
// top-left); false when it lies behind the camera.
bool ProjectToPixels(const Camera& camera, glm::vec3 world, int width, int height, glm::vec2& pixel);

class WorldRenderer {
public:
    // Needs a current OpenGL 3.3 context.
    static Result<std::unique_ptr<WorldRenderer>> Create();
    ~WorldRenderer();
    WorldRenderer(const WorldRenderer&) = delete;
    WorldRenderer& operator=(const WorldRenderer&) = delete;

    // Clears the bound framebuffer (colour and depth) with the sky and draws what the camera
    // sees into its width x height pixels.
    void Draw(const Camera& camera, int width, int height);
    // Draws the main camera's view when there is one that renders to the screen; false otherwise.
    bool DrawMain(int width, int height);
    // What the camera sees as a picture of width x height (rows top to bottom), drawn in a
    // framebuffer of the renderer's own; the framebuffer bound before stays bound.
    Result<Image> Picture(const Camera& camera, int width, int height);

private:
    struct State;
    explicit WorldRenderer(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

}  // namespace Expo::Platform::Gl
