// The female avatar's chosen variants: per category the 0-based position in that
// category's variant list, -1 for no variant. The field order is the JSON key order
// (it differs from the male record's).
#pragma once

#include <cstdint>

#include "platform/json.h"

namespace Zelvo::Project::Scripts::Character_Customization_Scene::Model {

struct FemaleAvatarInfo {
    std::int32_t hair = 0;
    std::int32_t shirt = 0;
    std::int32_t pant = 0;
    std::int32_t shoe = 0;
    std::int32_t glass = 0;
    std::int32_t hat = 0;
    std::int32_t faceMask = 0;
    std::int32_t skinTone = 0;
    std::int32_t ornaments = 0;
};
EXPO_RECORD(FemaleAvatarInfo, hair, shirt, pant, shoe, glass, hat, faceMask, skinTone, ornaments)

}  // namespace Zelvo::Project::Scripts::Character_Customization_Scene::Model
