// The variants of one avatar category: scene objects of the model, one shown at a time.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Character_Customization_Scene {

struct Item {
    Expo::Platform::Ref<Expo::Platform::GameObject> itemObject;  // shown when this variant is chosen
    std::string itemName;                                        // shown in the category's label
};

struct VariantList {
    bool nullable = false;  // stepping passes through -1 (no variant)
    std::vector<Item> items;
};

}  // namespace Zelvo::Project::Scripts::Character_Customization_Scene
