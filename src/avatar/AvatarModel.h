// The avatar models built from their variant lists (data/avatar/male.json and
// female.json). The customization scene and the shared world build their models
// from the same files, so that a record's indices mean the same variants in both.
//
// File format: one object with the customizer's ten list names as keys, each
// {"nullable": bool, "items": [variant names in index order]}. A missing list is
// empty and not nullable.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "avatar/CharacterCustomizer.h"
#include "platform/engine.h"
#include "platform/json.h"
#include "platform/result.h"

namespace Zelvo::Project::Scripts::Character_Customization_Scene {

struct VariantNames {
    bool nullable = false;
    std::vector<std::string> items;
};
EXPO_RECORD(VariantNames, nullable, items)

struct AvatarVariants {
    VariantNames shirts;
    VariantNames pants;
    VariantNames hairs;
    VariantNames hats;
    VariantNames shoes;
    VariantNames glasses;
    VariantNames ornaments;
    VariantNames skinTone;
    VariantNames faceMask;
    VariantNames beard;
};
EXPO_RECORD(AvatarVariants, shirts, pants, hairs, hats, shoes, glasses, ornaments, skinTone, faceMask, beard)

enum class AvatarGender { Male, Female };

namespace AvatarModel {

std::string VariantFile(AvatarGender gender);  // The content file of that model in the data folder.
Expo::Platform::Result<AvatarVariants> LoadVariants(const std::string& path);  // Reads and parses a file.
// The model's lists, from its content file; empty lists (logged) when the file cannot be read.
AvatarVariants VariantsFor(AvatarGender gender);

// Builds a model under parent: a root named `name` carrying a CharacterCustomizer, one
// child per category ("Shirts", "Hairs", ...) holding one object per variant, named after
// it. Variant 0 of every list is shown, the others are hidden. The root also carries an
// Animator with the "walk" flag and the AnimationController that sets it.
CharacterCustomizer& Build(Expo::Platform::GameObject* parent, std::string name,
                           const AvatarVariants& variants);

}  // namespace AvatarModel

}  // namespace Zelvo::Project::Scripts::Character_Customization_Scene
