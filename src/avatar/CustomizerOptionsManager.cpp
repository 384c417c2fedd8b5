/*
 * Decides which sections of the options panel are visible. The hub's avatarInfoUpdated event leads
 * to SetAppearance, which picks a gender from AppManager; that gender's customizer supplies the
 * variant lists and ShowSections filters the sections by them. Afterwards the UI manager is set up
 * for the same gender. Awake must have found the hub before OnEnable runs, or no subscription is
 * made.
 */
#include "avatar/CustomizerOptionsManager.h"

#include "app/AppManager.h"
#include "avatar/AvatarModel.h"
#include "avatar/CharacterCustomizer.h"
#include "avatar/ReferenceManagerCustomization.h"
#include "avatar/UiManagerCharacterCustomizer.h"

namespace Zelvo::Project::Scripts::Character_Customization_Scene {

using namespace Expo::Platform;

namespace {

// A nullable list counts "none" as a choice: one hat in a nullable list gives two states and keeps
// its section, while one hair in a fixed list hides it.
void HideWhenNoChoice(const Ref<GameObject>& section, const VariantList& list) {
    if (section && list.items.size() <= 1 && !list.nullable) {
        section->SetActive(false);
    }
}

void Hide(const Ref<GameObject>& section) {
    if (section) {
        section->SetActive(false);
    }
}

}  // namespace

void CustomizerOptionsManager::Awake() {
    _referenceManagerCustomization = ReferenceManagerCustomization::Instance();
    // A reference that is already set wins; the hub's is only a fallback.
    if (!uiManagerCharacterCustomizer && _referenceManagerCustomization) {
        uiManagerCharacterCustomizer = _referenceManagerCustomization->uiManagerCharacterCustomizer;
    }
}

void CustomizerOptionsManager::OnEnable() {
    if (ReferenceManagerCustomization* hub = _referenceManagerCustomization.get()) {
        // The callback holds this, so OnDisable has to drop the subscription.
        m_avatarInfoUpdated = hub->avatarInfoUpdated.Subscribe([this] { SetAppearance(); });
    }
}

void CustomizerOptionsManager::OnDisable() {
    m_avatarInfoUpdated.Reset();
}

void CustomizerOptionsManager::SetAppearance() {
    const Core::AppManager* app = Core::AppManager::Instance();
    // Without an AppManager the panel shows the male sections, the same default that
    // CameraViewManager::Awake sets.
    if (app == nullptr || app->isMaleAvatar) {
        SetMaleAppearance();
    } else {
        SetFemaleAppearance();
    }
}

void CustomizerOptionsManager::SetMaleAppearance() {
    // Without a customizer there are no lists to judge, so sections and labels both stay as they
    // were.
    if (const CharacterCustomizer* c = maleAvatarCustomizer.get()) {
        ShowSections(*c, AvatarGender::Male);
        if (uiManagerCharacterCustomizer) {
            uiManagerCharacterCustomizer->SetupMaleUi();
        }
    }
}

void CustomizerOptionsManager::SetFemaleAppearance() {
    if (const CharacterCustomizer* c = femaleAvatarCustomizer.get()) {
        ShowSections(*c, AvatarGender::Female);
        if (uiManagerCharacterCustomizer) {
            uiManagerCharacterCustomizer->SetupFemaleUi();
        }
    }
}

void CustomizerOptionsManager::ShowSections(const CharacterCustomizer& c, AvatarGender gender) {
    const bool male = gender == AvatarGender::Male;
    // Needed first because the helpers below only hide. After the male view, ornaments are off,
    // and without this they would stay off for the female model.
    EnableAll();
    HideWhenNoChoice(hairCustomizerSection, c.hairs);
    HideWhenNoChoice(shoeCustomizerSection, c.shoes);
    HideWhenNoChoice(shirtCustomizerSection, c.shirts);
    HideWhenNoChoice(pantPartCustomizerSection, c.pants);
    // Gender decides before the list does, so a female model with beard variants in its list still
    // shows no beard section.
    male ? HideWhenNoChoice(beardCustomizerSection, c.beard) : Hide(beardCustomizerSection);
    HideWhenNoChoice(glassCustomizerSection, c.glasses);
    HideWhenNoChoice(hatCustomizerSection, c.hats);
    HideWhenNoChoice(skinToneCustomizerSection, c.skinTone);
    HideWhenNoChoice(faceMaskCustomizerSection, c.faceMask);
    male ? Hide(ornamentsCustomizerSection) : HideWhenNoChoice(ornamentsCustomizerSection, c.ornaments);
}

void CustomizerOptionsManager::EnableAll() {
    // Holds pointers because an initializer list cannot hold references and the refs need no
    // copying.
    for (const Ref<GameObject>* section :
         {&hairCustomizerSection, &shirtCustomizerSection, &pantPartCustomizerSection, &shoeCustomizerSection,
          &beardCustomizerSection, &glassCustomizerSection, &hatCustomizerSection, &skinToneCustomizerSection,
          &faceMaskCustomizerSection, &ornamentsCustomizerSection}) {
        if (*section) {
            (*section)->SetActive(true);
        }
    }
}

}  // namespace Zelvo::Project::Scripts::Character_Customization_Scene
