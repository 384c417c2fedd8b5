// Knows the two avatar models and dresses both from the held records.
#pragma once

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Character_Customization_Scene {

class CharacterCustomizer;
class ReferenceManagerCustomization;

class CharacterSetupManager : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<ReferenceManagerCustomization> m_referenceManagerCustomizationReferences;
    Expo::Platform::Ref<CharacterCustomizer> maleCharacterCustomizer;
    Expo::Platform::Ref<CharacterCustomizer> femaleCharacterCustomizer;
    Expo::Platform::Ref<Expo::Platform::GameObject> selectedAvatar;  // the male model after every setup
    Expo::Platform::Ref<Expo::Platform::GameObject> m_maleAvatar;
    Expo::Platform::Ref<Expo::Platform::GameObject> m_femaleAvatar;

    // Dresses both models from CharacterInfoHolder, raises avatarInfoUpdated, then hides
    // the gender selection and opens the options panel.
    void SetupCharacter();
    void TestMovementButton(bool isOn);  // The "walk" flag of both models.

protected:
    void Start() override;
};

}  // namespace Zelvo::Project::Scripts::Character_Customization_Scene
