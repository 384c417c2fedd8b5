/*
 * Dresses the male and female models by passing each held record through that model's
 * CharacterCustomizer setters. Start caches the hub and runs SetupCharacter, which other
 * components also call after a record is loaded or reset. Each run looks the customizers up again,
 * and StoreAvatarInfoLocal later reads the choices back through these cached refs. A missing
 * holder or customizer is logged and skips only the dressing it affects.
 */
#include "avatar/CharacterSetupManager.h"

#include "app/AnimationController.h"
#include "avatar/CharacterCustomizer.h"
#include "avatar/CharacterInfoHolder.h"
#include "avatar/CustomizerOptionsManager.h"
#include "avatar/ReferenceManagerCustomization.h"
#include "platform/log.h"

namespace Zelvo::Project::Scripts::Character_Customization_Scene {

using namespace Expo::Platform;

namespace {

// Gives null for an unset model as well as for a model without the component, so callers need just
// one check.
CharacterCustomizer* CustomizerOf(const Ref<GameObject>& model) {
    return model ? model->GetComponent<CharacterCustomizer>() : nullptr;
}

void Walk(const Ref<GameObject>& model, bool walk) {
    if (model) {
        if (auto* controller = model->GetComponent<Core::AnimationController>()) {
            controller->Walk(walk);
        }
    }
}

}  // namespace

void CharacterSetupManager::Start() {
    m_referenceManagerCustomizationReferences = ReferenceManagerCustomization::Instance();
    SetupCharacter();
    maleCharacterCustomizer = CustomizerOf(m_maleAvatar);
    femaleCharacterCustomizer = CustomizerOf(m_femaleAvatar);
    selectedAvatar = m_maleAvatar;
}

void CharacterSetupManager::SetupCharacter() {
    // Every setup goes back to the male model, including one triggered by loading the female
    // record.
    selectedAvatar = m_maleAvatar;
    CharacterInfoHolder* holder = CharacterInfoHolder::Instance();
    // There is no early return: the customizers are still looked up and the panels still switched,
    // with the models left as they are.
    if (holder == nullptr) {
        Log::Warning("No avatar records to dress the models from");
    }

    maleCharacterCustomizer = CustomizerOf(m_maleAvatar);
    if (CharacterCustomizer* male = maleCharacterCustomizer.get(); male == nullptr) {
        Log::Warning("Character Customizer Not Found");
    } else if (holder != nullptr) {
        const Model::MaleAvatarInfo info = holder->maleAvatarInfo;  // a setter's listeners may replace it
        // Each setter hides the category's other variants, so a record with hair 2 leaves only
        // that hair on, whatever was worn before.
        male->SetHair(info.hair);
        male->SetShoe(info.shoe);
        male->SetPant(info.pant);
        male->SetShirt(info.shirt);
        male->SetGlass(info.glass);
        male->SetHat(info.hat);
        male->SetSkinTone(info.skinTone);
        male->SetFaceMask(info.faceMask);
        male->SetBeard(info.beard);
    }

    // Handled apart from the male model, so that one missing customizer does not leave the other
    // model undressed.
    femaleCharacterCustomizer = CustomizerOf(m_femaleAvatar);
    if (CharacterCustomizer* female = femaleCharacterCustomizer.get(); female == nullptr) {
        Log::Warning("Character Customizer Not Found");
    } else if (holder != nullptr) {
        const Model::FemaleAvatarInfo info = holder->femaleAvatarInfo;
        female->SetHair(info.hair);
        female->SetShoe(info.shoe);
        female->SetPant(info.pant);
        female->SetShirt(info.shirt);
        female->SetGlass(info.glass);
        female->SetHat(info.hat);
        female->SetSkinTone(info.skinTone);
        female->SetFaceMask(info.faceMask);
        female->SetOrnaments(info.ornaments);
    }

    ReferenceManagerCustomization* hub = m_referenceManagerCustomizationReferences.get();
    // Covers a call that comes before Start has cached the hub.
    if (hub == nullptr) {
        hub = ReferenceManagerCustomization::Instance();
    }
    if (hub == nullptr) {
        return;
    }
    // Raised once, after both models have been handled, rather than once per model.
    hub->AvatarInfoUpdated();
    if (hub->selectionPanel) {
        hub->selectionPanel->SetActive(false);
    }
    if (hub->customizationUiController) {
        hub->customizationUiController->gameObject().SetActive(true);
    }
}

void CharacterSetupManager::TestMovementButton(bool isOn) {
    Walk(m_maleAvatar, isOn);
    Walk(m_femaleAvatar, isOn);
}

}  // namespace Zelvo::Project::Scripts::Character_Customization_Scene
