/*
 * Turns a JSON list of variant names into a tree of game objects. VariantFile picks the path,
 * LoadVariants parses the file and returns a failure as text, and VariantsFor logs that failure
 * and falls back to empty lists, so its callers get something Build can take either way. Build
 * then creates the root and has Fill add one group per category, recording each object in the
 * customizer's list at the same index as in the file.
 */
#include "avatar/AvatarModel.h"

#include <fstream>
#include <iterator>

#include "app/AnimationController.h"
#include "platform/log.h"
#include "platform/world3d/animator.h"

#ifndef EXPO_DATA_DIR
// Used when the build does not define the data folder; the path is then relative to the working
// directory.
#define EXPO_DATA_DIR "data"
#endif

namespace Zelvo::Project::Scripts::Character_Customization_Scene::AvatarModel {

using Expo::Platform::Failure;
using Expo::Platform::GameObject;
using Expo::Platform::Result;

std::string VariantFile(AvatarGender gender) {
    return std::string(EXPO_DATA_DIR) +
           (gender == AvatarGender::Male ? "/avatar/male.json" : "/avatar/female.json");
}

Result<AvatarVariants> LoadVariants(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return Failure{"cannot open the avatar variant list " + path};
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    AvatarVariants variants;
    if (Result<void> parsed = Expo::Platform::Json::FromJson(text, variants); !parsed) {
        return Failure{"the avatar variant list " + path + " is not valid: " + parsed.Error()};
    }
    return variants;
}

AvatarVariants VariantsFor(AvatarGender gender) {
    Result<AvatarVariants> loaded = LoadVariants(VariantFile(gender));
    if (!loaded) {
        Expo::Platform::Log::Error(loaded.Error());
        return AvatarVariants();
    }
    return std::move(loaded).Value();
}

namespace {

void Fill(GameObject& root, const char* category, const VariantNames& names, VariantList& list) {
    GameObject& group = GameObject::Create(category, &root);
    list.nullable = names.nullable;
    // Cleared so that the list holds just the objects made here, with entry i matching
    // names.items[i].
    list.items.clear();
    for (std::size_t i = 0; i < names.items.size(); ++i) {
        GameObject& variant = GameObject::Create(names.items[i], &group);
        // Only index 0 starts active; an empty name list leaves a group with no objects.
        variant.SetActive(i == 0);
        list.items.push_back(Item{&variant, names.items[i]});
    }
}

}  // namespace

CharacterCustomizer& Build(GameObject* parent, std::string name, const AvatarVariants& v) {
    GameObject& root = GameObject::Create(std::move(name), parent);
    CharacterCustomizer& c = root.AddComponent<CharacterCustomizer>();
    Expo::Platform::Animator& animator = root.AddComponent<Expo::Platform::Animator>();
    animator.AddParameter("walk", Expo::Platform::AnimatorParameterType::Bool);
    root.AddComponent<Core::AnimationController>().characterAnimator = &animator;
    // Each call pairs a name list with the customizer list of the same category; a crossed pair
    // would make a record's indices select from the wrong list.
    Fill(root, "Shirts", v.shirts, c.shirts);
    Fill(root, "Pants", v.pants, c.pants);
    Fill(root, "Hairs", v.hairs, c.hairs);
    Fill(root, "Hats", v.hats, c.hats);
    Fill(root, "Shoes", v.shoes, c.shoes);
    Fill(root, "Glasses", v.glasses, c.glasses);
    Fill(root, "Ornaments", v.ornaments, c.ornaments);
    Fill(root, "SkinTone", v.skinTone, c.skinTone);
    Fill(root, "FaceMask", v.faceMask, c.faceMask);
    Fill(root, "Beard", v.beard, c.beard);
    return c;
}

}  // namespace Zelvo::Project::Scripts::Character_Customization_Scene::AvatarModel
