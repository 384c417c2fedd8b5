// Dresses one avatar model: per category at most one variant is shown.
//
// A setter shows variant `index` and hides the others; -1 hides all. An index that
// matches no variant hides every variant and keeps the current index, so a record
// with an out-of-range value cannot leave a category half-dressed. A stepper walks
// a nullable list through none, 0 .. n-1, none and any other list 0 .. n-1 with
// wrap-around. setUpChanged is raised after every setter call, changed or not.
#pragma once

#include <cstdint>

#include "avatar/VariantList.h"
#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Character_Customization_Scene {

class CharacterCustomizer : public Expo::Platform::Component {
public:
    VariantList shirts;
    VariantList pants;
    VariantList hairs;
    VariantList hats;
    VariantList shoes;
    VariantList glasses;
    VariantList ornaments;
    VariantList skinTone;
    VariantList faceMask;
    VariantList beard;

    std::int32_t activeShirtIndex = 0;
    std::int32_t activePantIndex = 0;
    std::int32_t activeHairIndex = 0;
    std::int32_t activeShoeIndex = 0;
    std::int32_t activeBeardIndex = 0;
    std::int32_t activeHatIndex = 0;
    std::int32_t activeGlassIndex = 0;
    std::int32_t activeFaceMaskIndex = 0;
    std::int32_t activeSkinToneIndex = 0;
    std::int32_t activeOrnamentsIndex = 0;

    Expo::Platform::OwnedEvent<CharacterCustomizer> setUpChanged;

    void SetShirt(std::int32_t index);
    void SetPant(std::int32_t index);
    void SetHair(std::int32_t index);
    void SetShoe(std::int32_t index);
    void SetHat(std::int32_t index);
    void SetBeard(std::int32_t index);
    void SetGlass(std::int32_t index);
    void SetSkinTone(std::int32_t index);
    void SetOrnaments(std::int32_t index);
    void SetFaceMask(std::int32_t index);

    // indexType 1: next variant, -1: previous one; any other value does nothing.
    void NextPreviousShirt(std::int32_t indexType);
    void NextPreviousPant(std::int32_t indexType);
    void NextPreviousHairs(std::int32_t indexType);
    void NextPreviousShoes(std::int32_t indexType);
    void NextPreviousHat(std::int32_t indexType);
    void NextPreviousBeard(std::int32_t indexType);
    void NextPreviousGlass(std::int32_t indexType);
    void NextPreviousSkinTone(std::int32_t indexType);
    void NextPreviousOrnaments(std::int32_t indexType);
    void NextPreviousFaceMask(std::int32_t indexType);

    // The index a stepper moves to from `current` in a list (none when indexType is not 1 or -1).
    static bool StepIndex(const VariantList& list, std::int32_t current, std::int32_t indexType,
                          std::int32_t& next);

private:
    void Show(VariantList& list, std::int32_t& active, std::int32_t index);
    void Step(VariantList& list, std::int32_t& active, std::int32_t indexType);
};

}  // namespace Zelvo::Project::Scripts::Character_Customization_Scene
