// Shows only the sections of the options panel that offer a choice for the
// current gender: a fixed list with at most one variant has nothing to choose, the
// male model never offers ornaments and the female model never a beard.
#pragma once

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Character_Customization_Scene {

class CharacterCustomizer;
enum class AvatarGender;
class ReferenceManagerCustomization;
class UiManagerCharacterCustomizer;

class CustomizerOptionsManager : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<Expo::Platform::GameObject> hairCustomizerSection;
    Expo::Platform::Ref<Expo::Platform::GameObject> shirtCustomizerSection;
    Expo::Platform::Ref<Expo::Platform::GameObject> pantPartCustomizerSection;
    Expo::Platform::Ref<Expo::Platform::GameObject> shoeCustomizerSection;
    Expo::Platform::Ref<Expo::Platform::GameObject> beardCustomizerSection;
    Expo::Platform::Ref<Expo::Platform::GameObject> glassCustomizerSection;
    Expo::Platform::Ref<Expo::Platform::GameObject> hatCustomizerSection;
    Expo::Platform::Ref<Expo::Platform::GameObject> skinToneCustomizerSection;
    Expo::Platform::Ref<Expo::Platform::GameObject> faceMaskCustomizerSection;
    Expo::Platform::Ref<Expo::Platform::GameObject> ornamentsCustomizerSection;
    Expo::Platform::Ref<CharacterCustomizer> maleAvatarCustomizer;
    Expo::Platform::Ref<CharacterCustomizer> femaleAvatarCustomizer;
    Expo::Platform::Ref<UiManagerCharacterCustomizer> uiManagerCharacterCustomizer;

    void SetAppearance();  // The current gender's sections and labels.
    void SetMaleAppearance();
    void SetFemaleAppearance();
    void EnableAll();  // Every section shown.

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // The sections of one model; the gender's missing category is always hidden.
    void ShowSections(const CharacterCustomizer& c, AvatarGender gender);

    Expo::Platform::Ref<ReferenceManagerCustomization> _referenceManagerCustomization;
    Expo::Platform::Subscription m_avatarInfoUpdated;
};

}  // namespace Zelvo::Project::Scripts::Character_Customization_Scene
