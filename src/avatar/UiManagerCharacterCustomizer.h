// The options panel's labels (name of the current variant, "None" for no variant)
// and the previous/next buttons of each category, which step the avatar of the
// current gender (previous buttons pass -1, next buttons 1).
#pragma once

#include <cstdint>

#include "platform/engine.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Character_Customization_Scene {

class CharacterCustomizer;
class CharacterSetupManager;
enum class AvatarGender;

class UiManagerCharacterCustomizer : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<Expo::Platform::UI::Text> activeShirtIndexText;
    Expo::Platform::Ref<Expo::Platform::UI::Text> activePantIndexText;
    Expo::Platform::Ref<Expo::Platform::UI::Text> activeHairIndexText;
    Expo::Platform::Ref<Expo::Platform::UI::Text> activeShoeIndexText;
    Expo::Platform::Ref<Expo::Platform::UI::Text> activeGlassIndexText;
    Expo::Platform::Ref<Expo::Platform::UI::Text> activeHatIndexText;
    Expo::Platform::Ref<Expo::Platform::UI::Text> activeBeardIndexText;
    Expo::Platform::Ref<Expo::Platform::UI::Text> activeOrnamentsIndexText;
    Expo::Platform::Ref<Expo::Platform::UI::Text> activeSkinToneIndexText;
    Expo::Platform::Ref<Expo::Platform::UI::Text> activeFaceMaskIndexText;
    Expo::Platform::Ref<CharacterSetupManager> characterSetupManager;
    Expo::Platform::Ref<CharacterCustomizer> maleCharacterCustomizer;
    Expo::Platform::Ref<CharacterCustomizer> femaleCharacterCustomizer;

    void NextPreviousShirt(std::int32_t indexType);
    void NextPreviousPants(std::int32_t indexType);
    void NextPreviousHairs(std::int32_t indexType);
    void NextPreviousShoes(std::int32_t indexType);
    void NextPreviousGlasses(std::int32_t indexType);
    void NextPreviousBeard(std::int32_t indexType);
    void NextPreviousHats(std::int32_t indexType);
    void NextPreviousOrnaments(std::int32_t indexType);
    void NextPreviousSkinTone(std::int32_t indexType);
    void NextPreviousFaskMask(std::int32_t indexType);

    void SetupMaleUi();         // Labels from the male model.
    void SetupFemaleUi();       // Labels from the female model.
    void StoreCharacterInfo();  // Writes both records to their files, without uploading.

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    using Stepper = void (CharacterCustomizer::*)(std::int32_t);

    CharacterCustomizer* Current() const;  // The model of the current gender.
    void StepCurrent(Stepper step, std::int32_t indexType);
    void SetLabels(const CharacterCustomizer& c, AvatarGender gender);

    Expo::Platform::Subscription m_maleChanged;
    Expo::Platform::Subscription m_femaleChanged;
};

}  // namespace Zelvo::Project::Scripts::Character_Customization_Scene
