/*
 * Switches clothing variants on and off for one model. Every category is a list paired with an
 * active index, and the public setters and steppers just pass their pair on: a setter goes to
 * Show, a stepper goes through Step and StepIndex and then to Show. Show is the one place here
 * that writes an active index, and all categories share its single setUpChanged event.
 */
#include "avatar/CharacterCustomizer.h"

namespace Zelvo::Project::Scripts::Character_Customization_Scene {

using Expo::Platform::GameObject;

// The loop visits every item even after a match, since the rest must be switched off. With three
// items, index 1 sets them off, on, off and stores 1. An item without an object can still be
// chosen: its index is stored though nothing appears.
void CharacterCustomizer::Show(VariantList& list, std::int32_t& active, std::int32_t index) {
    if (index == -1) {
        for (Item& item : list.items) {
            if (GameObject* object = item.itemObject.get()) {
                object->SetActive(false);
            }
        }
        active = -1;
    } else {
        for (std::size_t i = 0; i < list.items.size(); ++i) {
            GameObject* object = list.items[i].itemObject.get();
            const bool chosen = index >= 0 && static_cast<std::size_t>(index) == i;
            if (object != nullptr) {
                object->SetActive(chosen);
            }
            if (chosen) {
                active = index;
            }
        }
    }
    // Raised last so that listeners read the stored index; the call names no category.
    setUpChanged.Raise();
}

// Expects current in -1 .. n-1. With n = 3 and a nullable list, stepping forward from 2 gives -1,
// then 0; a fixed list goes from 2 to 0.
bool CharacterCustomizer::StepIndex(const VariantList& list, std::int32_t current, std::int32_t indexType,
                                    std::int32_t& next) {
    const auto n = static_cast<std::int32_t>(list.items.size());
    if (indexType == 1) {
        next = current + 1;
        if (next == n) {
            next = list.nullable ? -1 : 0;
        }
        return true;
    }
    if (indexType == -1) {
        // Tested before nullable, because a setter called with -1 can leave a fixed list at -1
        // too; with n = 3 both kinds then step back to 2.
        if (current == -1) {
            next = n - 1;
        } else if (current == 0) {
            next = list.nullable ? -1 : n - 1;
        } else {
            next = current - 1;
        }
        return true;
    }
    // next is left unwritten here, so a caller must check the result before using it.
    return false;
}

void CharacterCustomizer::Step(VariantList& list, std::int32_t& active, std::int32_t indexType) {
    std::int32_t next = 0;
    // An indexType other than 1 or -1 ends here, so no event is raised.
    if (StepIndex(list, active, indexType, next)) {
        Show(list, active, next);
    }
}

// List and index must belong to the same category; a mixed pair would make the next step start
// from another category's position.
void CharacterCustomizer::SetShirt(std::int32_t index) {
    Show(shirts, activeShirtIndex, index);
}
void CharacterCustomizer::SetPant(std::int32_t index) {
    Show(pants, activePantIndex, index);
}
void CharacterCustomizer::SetHair(std::int32_t index) {
    Show(hairs, activeHairIndex, index);
}
void CharacterCustomizer::SetShoe(std::int32_t index) {
    Show(shoes, activeShoeIndex, index);
}
void CharacterCustomizer::SetHat(std::int32_t index) {
    Show(hats, activeHatIndex, index);
}
void CharacterCustomizer::SetBeard(std::int32_t index) {
    Show(beard, activeBeardIndex, index);
}
void CharacterCustomizer::SetGlass(std::int32_t index) {
    Show(glasses, activeGlassIndex, index);
}
void CharacterCustomizer::SetSkinTone(std::int32_t index) {
    Show(skinTone, activeSkinToneIndex, index);
}
void CharacterCustomizer::SetOrnaments(std::int32_t index) {
    Show(ornaments, activeOrnamentsIndex, index);
}
void CharacterCustomizer::SetFaceMask(std::int32_t index) {
    Show(faceMask, activeFaceMaskIndex, index);
}

void CharacterCustomizer::NextPreviousShirt(std::int32_t t) {
    Step(shirts, activeShirtIndex, t);
}
void CharacterCustomizer::NextPreviousPant(std::int32_t t) {
    Step(pants, activePantIndex, t);
}
void CharacterCustomizer::NextPreviousHairs(std::int32_t t) {
    Step(hairs, activeHairIndex, t);
}
void CharacterCustomizer::NextPreviousShoes(std::int32_t t) {
    Step(shoes, activeShoeIndex, t);
}
void CharacterCustomizer::NextPreviousHat(std::int32_t t) {
    Step(hats, activeHatIndex, t);
}
void CharacterCustomizer::NextPreviousBeard(std::int32_t t) {
    Step(beard, activeBeardIndex, t);
}
void CharacterCustomizer::NextPreviousGlass(std::int32_t t) {
    Step(glasses, activeGlassIndex, t);
}
void CharacterCustomizer::NextPreviousSkinTone(std::int32_t t) {
    Step(skinTone, activeSkinToneIndex, t);
}
void CharacterCustomizer::NextPreviousOrnaments(std::int32_t t) {
    Step(ornaments, activeOrnamentsIndex, t);
}
void CharacterCustomizer::NextPreviousFaceMask(std::int32_t t) {
    Step(faceMask, activeFaceMaskIndex, t);
}

}  // namespace Zelvo::Project::Scripts::Character_Customization_Scene
