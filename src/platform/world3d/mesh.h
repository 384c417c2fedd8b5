// Shapes of drawn objects: a mesh is a few simple parts (boxes, spheres, cylinders,
// quads) in the object's local space, each coloured by a property of a material of the
// object's Renderer. Nothing is drawn in the headless build; a renderer that is
// installed (the off-screen or window renderer) draws the active ones.
//
// - A part takes its colour from `colorProperty` of the material in `materialSlot`
//   (white when the slot is empty or the property unset), and, when `textured`, the
//   material's "_MainTex" over it, upright as seen from the part's front (+Z).
// - A quad lies in the local XY plane, `size.x` wide and `size.y` high, facing +Z.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/engine.h"

namespace Expo::Platform {

enum class PrimitiveType { Cube, Sphere, Cylinder, Quad };

struct MeshPart {
    PrimitiveType shape = PrimitiveType::Cube;
    glm::vec3 center{0};                   // Local centre.
    glm::vec3 size{1, 1, 1};               // Local size (a sphere's or cylinder's diameter in x and z).
    std::string colorProperty = "_Color";  // Material property giving the part's colour.
    std::size_t materialSlot = 0;          // Which of the Renderer's materials.
    bool textured = false;                 // Draws the material's "_MainTex" over the colour.
};

class MeshFilter : public Component {
public:
    std::vector<MeshPart> parts;  // Drawn in order; empty draws nothing.

    MeshFilter& Add(MeshPart part) {  // Appends a part (for builders' chains).
        parts.push_back(std::move(part));
        return *this;
    }
};

}  // namespace Expo::Platform
