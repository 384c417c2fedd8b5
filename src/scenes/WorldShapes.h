// The simple shapes the world is drawn with: zone floors and walls, stall models, avatars
// and the stalls' executive figures. Each shape is a MeshFilter beside a Renderer whose
// material gives its colours, so what the components set (a stall's three colours, its
// banners and logos, the variants a record shows) is what a renderer draws.
#pragma once

#include <glm/vec3.hpp>

#include "platform/engine.h"
#include "platform/world3d.h"

namespace Expo::Scenes::WorldShapes {

// A plain box of the given colour (a floor or a wall), centred on the object.
void Box(Platform::GameObject& object, glm::vec3 size, Platform::Color color);
// A stall model in its trigger volume: the body ("StallBody": base, walls, brand trim),
// the logos and the banners, found among the stall's children by name. The front faces +Z.
void Stall(Platform::GameObject& stall, glm::vec3 volume);
// An avatar model built by AvatarModel::Build: each variant object gets its part of the
// figure, coloured after the variant's name, so the record's choices show.
void Avatar(Platform::GameObject& model);
// An executive figure ("UpperDress_n", "LowerDress_n" below the root), coloured by its materials.
void Figure(Platform::GameObject& figure);
// The colour a variant of that name is drawn in ("Navy Polo" is navy).
Platform::Color VariantColor(const std::string& name);

}  // namespace Expo::Scenes::WorldShapes
