/*
 * Passes the panel's previous/next presses to one of two character models and rewrites the
 * category labels when a model reports a change. A press goes through StepCurrent to the model
 * that Current picks and touches no label itself. Labels are written when a model's setUpChanged
 * event leads to SetupMaleUi or SetupFemaleUi and on to SetLabels. Both models share the same
 * label objects, so these show whichever model was written last. Awake has to fill in the model
 * references before OnEnable, which subscribes only to the models it finds.
 */
#include "avatar/UiManagerCharacterCustomizer.h"

#include "app/AppManager.h"
#include "avatar/AvatarModel.h"
#include "avatar/CharacterCustomizer.h"
#include "avatar/CharacterSetupManager.h"
#include "avatar/ReferenceManagerCustomization.h"
#include "avatar/StoreAvatarInfoLocal.h"

namespace Zelvo::Project::Scripts::Character_Customization_Scene {

using namespace Expo::Platform;

namespace {

// "None" exactly at -1; an index that names no variant leaves the label as it was.
void Label(const Ref<UI::Text>& label, const VariantList& list, std::int32_t index) {
    if (!label) {
        return;
    }
    // With three variants, index 2 shows the third name, while 3 or -2 changes nothing.
    if (index == -1) {
        label->SetText("None");
    } else if (index >= 0 && static_cast<std::size_t>(index) < list.items.size()) {
        label->SetText(list.items[static_cast<std::size_t>(index)].itemName);
    }
}

}  // namespace

// A model assigned beforehand is kept; only an empty reference is looked up on the setup manager's
// avatar. If that finds nothing, the reference stays empty and later calls for that gender do
// nothing.
void UiManagerCharacterCustomizer::Awake() {
    if (CharacterSetupManager* setup = characterSetupManager.get()) {
        if (!maleCharacterCustomizer && setup->m_maleAvatar) {
            maleCharacterCustomizer = setup->m_maleAvatar->GetComponent<CharacterCustomizer>();
        }
        if (!femaleCharacterCustomizer && setup->m_femaleAvatar) {
            femaleCharacterCustomizer = setup->m_femaleAvatar->GetComponent<CharacterCustomizer>();
        }
    }
}

// The handlers capture this, so their subscriptions are kept in members and end in OnDisable; a
// disabled panel no longer follows the models.
void UiManagerCharacterCustomizer::OnEnable() {
    if (CharacterCustomizer* male = maleCharacterCustomizer.get()) {
        m_maleChanged = male->setUpChanged.Subscribe([this] { SetupMaleUi(); });
    }
    if (CharacterCustomizer* female = femaleCharacterCustomizer.get()) {
        m_femaleChanged = female->setUpChanged.Subscribe([this] { SetupFemaleUi(); });
    }
}

void UiManagerCharacterCustomizer::OnDisable() {
    m_maleChanged.Reset();
    m_femaleChanged.Reset();
}

// The gender is read on each call, so a switch takes effect with the next press. Without an app
// manager the male model is used. The result may be null and has to be checked.
CharacterCustomizer* UiManagerCharacterCustomizer::Current() const {
    const Core::AppManager* app = Core::AppManager::Instance();
    return (app == nullptr || app->isMaleAvatar) ? maleCharacterCustomizer.get()
                                                 : femaleCharacterCustomizer.get();
}

// Holds the null check for the button handlers, which only name the method to call. With
// isMaleAvatar false, NextPreviousShirt(-1) ends as NextPreviousShirt(-1) on the female model.
void UiManagerCharacterCustomizer::StepCurrent(Stepper step, std::int32_t indexType) {
    if (CharacterCustomizer* c = Current()) {
        (c->*step)(indexType);
    }
}

void UiManagerCharacterCustomizer::NextPreviousShirt(std::int32_t t) {
    StepCurrent(&CharacterCustomizer::NextPreviousShirt, t);
}
void UiManagerCharacterCustomizer::NextPreviousPants(std::int32_t t) {
    StepCurrent(&CharacterCustomizer::NextPreviousPant, t);
}
void UiManagerCharacterCustomizer::NextPreviousHairs(std::int32_t t) {
    StepCurrent(&CharacterCustomizer::NextPreviousHairs, t);
}
void UiManagerCharacterCustomizer::NextPreviousShoes(std::int32_t t) {
    StepCurrent(&CharacterCustomizer::NextPreviousShoes, t);
}
void UiManagerCharacterCustomizer::NextPreviousGlasses(std::int32_t t) {
    StepCurrent(&CharacterCustomizer::NextPreviousGlass, t);
}
void UiManagerCharacterCustomizer::NextPreviousBeard(std::int32_t t) {
    StepCurrent(&CharacterCustomizer::NextPreviousBeard, t);
}
void UiManagerCharacterCustomizer::NextPreviousHats(std::int32_t t) {
    StepCurrent(&CharacterCustomizer::NextPreviousHat, t);
}
void UiManagerCharacterCustomizer::NextPreviousOrnaments(std::int32_t t) {
    StepCurrent(&CharacterCustomizer::NextPreviousOrnaments, t);
}
void UiManagerCharacterCustomizer::NextPreviousSkinTone(std::int32_t t) {
    StepCurrent(&CharacterCustomizer::NextPreviousSkinTone, t);
}
void UiManagerCharacterCustomizer::NextPreviousFaskMask(std::int32_t t) {
    StepCurrent(&CharacterCustomizer::NextPreviousFaceMask, t);
}

// Uses the male model whatever the current gender is, because its change event may arrive while
// the female one is selected.
void UiManagerCharacterCustomizer::SetupMaleUi() {
    if (const CharacterCustomizer* c = maleCharacterCustomizer.get()) {
        SetLabels(*c, AvatarGender::Male);
    }
}

void UiManagerCharacterCustomizer::SetupFemaleUi() {
    if (const CharacterCustomizer* c = femaleCharacterCustomizer.get()) {
        SetLabels(*c, AvatarGender::Female);
    }
}

// Each index is paired with the list of the same category and model; a list from the other model
// could give a wrong name for it.
void UiManagerCharacterCustomizer::SetLabels(const CharacterCustomizer& c, AvatarGender gender) {
    Label(activeShirtIndexText, c.shirts, c.activeShirtIndex);
    Label(activePantIndexText, c.pants, c.activePantIndex);
    Label(activeHairIndexText, c.hairs, c.activeHairIndex);
    Label(activeShoeIndexText, c.shoes, c.activeShoeIndex);
    Label(activeGlassIndexText, c.glasses, c.activeGlassIndex);
    Label(activeHatIndexText, c.hats, c.activeHatIndex);
    Label(activeFaceMaskIndexText, c.faceMask, c.activeFaceMaskIndex);
    Label(activeSkinToneIndexText, c.skinTone, c.activeSkinToneIndex);
    // A male model has no ornaments and a female one no beard: those labels stay as they are.
    if (gender == AvatarGender::Male) {
        Label(activeBeardIndexText, c.beard, c.activeBeardIndex);
    } else {
        Label(activeOrnamentsIndexText, c.ornaments, c.activeOrnamentsIndex);
    }
}

// Stores both records whichever gender is current, the male one first. Without the hub or its
// store component nothing is written.
void UiManagerCharacterCustomizer::StoreCharacterInfo() {
    ReferenceManagerCustomization* hub = ReferenceManagerCustomization::Instance();
    if (hub != nullptr && hub->storeAvatarInfoLocal) {
        hub->storeAvatarInfoLocal->StoreMaleAvatarInfo();
        hub->storeAvatarInfoLocal->StoreFemaleAvatarInfo();
    }
}

}  // namespace Zelvo::Project::Scripts::Character_Customization_Scene
