#include "avatar/UiManagerCharacterCustomizer.h"

#include "app/AppManager.h"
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
    if (index == -1) {
        label->SetText("None");
    } else if (index >= 0 && static_cast<std::size_t>(index) < list.items.size()) {
        label->SetText(list.items[static_cast<std::size_t>(index)].itemName);
    }
}

}  // namespace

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

CharacterCustomizer* UiManagerCharacterCustomizer::Current() const {
    const Core::AppManager* app = Core::AppManager::Instance.get();
    return (app == nullptr || app->isMaleAvatar) ? maleCharacterCustomizer.get()
                                                 : femaleCharacterCustomizer.get();
}

void UiManagerCharacterCustomizer::NextPreviousShirt(std::int32_t t) {
    if (auto* c = Current()) {
        c->NextPreviousShirt(t);
    }
}
void UiManagerCharacterCustomizer::NextPreviousPants(std::int32_t t) {
    if (auto* c = Current()) {
        c->NextPreviousPant(t);
    }
}
void UiManagerCharacterCustomizer::NextPreviousHairs(std::int32_t t) {
    if (auto* c = Current()) {
        c->NextPreviousHairs(t);
    }
}
void UiManagerCharacterCustomizer::NextPreviousShoes(std::int32_t t) {
    if (auto* c = Current()) {
        c->NextPreviousShoes(t);
    }
}
void UiManagerCharacterCustomizer::NextPreviousGlasses(std::int32_t t) {
    if (auto* c = Current()) {
        c->NextPreviousGlass(t);
    }
}
void UiManagerCharacterCustomizer::NextPreviousBeard(std::int32_t t) {
    if (auto* c = Current()) {
        c->NextPreviousBeard(t);
    }
}
void UiManagerCharacterCustomizer::NextPreviousHats(std::int32_t t) {
    if (auto* c = Current()) {
        c->NextPreviousHat(t);
    }
}
void UiManagerCharacterCustomizer::NextPreviousOrnaments(std::int32_t t) {
    if (auto* c = Current()) {
        c->NextPreviousOrnaments(t);
    }
}
void UiManagerCharacterCustomizer::NextPreviousSkinTone(std::int32_t t) {
    if (auto* c = Current()) {
        c->NextPreviousSkinTone(t);
    }
}
void UiManagerCharacterCustomizer::NextPreviousFaskMask(std::int32_t t) {
    if (auto* c = Current()) {
        c->NextPreviousFaceMask(t);
    }
}

void UiManagerCharacterCustomizer::SetupMaleUi() {
    const CharacterCustomizer* c = maleCharacterCustomizer.get();
    if (c == nullptr) {
        return;
    }
    Label(activeShirtIndexText, c->shirts, c->activeShirtIndex);
    Label(activePantIndexText, c->pants, c->activePantIndex);
    Label(activeHairIndexText, c->hairs, c->activeHairIndex);
    Label(activeShoeIndexText, c->shoes, c->activeShoeIndex);
    Label(activeGlassIndexText, c->glasses, c->activeGlassIndex);
    Label(activeHatIndexText, c->hats, c->activeHatIndex);
    Label(activeFaceMaskIndexText, c->faceMask, c->activeFaceMaskIndex);
    Label(activeSkinToneIndexText, c->skinTone, c->activeSkinToneIndex);
    Label(activeBeardIndexText, c->beard, c->activeBeardIndex);
}

void UiManagerCharacterCustomizer::SetupFemaleUi() {
    const CharacterCustomizer* c = femaleCharacterCustomizer.get();
    if (c == nullptr) {
        return;
    }
    Label(activeShirtIndexText, c->shirts, c->activeShirtIndex);
    Label(activePantIndexText, c->pants, c->activePantIndex);
    Label(activeHairIndexText, c->hairs, c->activeHairIndex);
    Label(activeShoeIndexText, c->shoes, c->activeShoeIndex);
    Label(activeGlassIndexText, c->glasses, c->activeGlassIndex);
    Label(activeHatIndexText, c->hats, c->activeHatIndex);
    Label(activeFaceMaskIndexText, c->faceMask, c->activeFaceMaskIndex);
    Label(activeSkinToneIndexText, c->skinTone, c->activeSkinToneIndex);
    Label(activeOrnamentsIndexText, c->ornaments, c->activeOrnamentsIndex);
}

void UiManagerCharacterCustomizer::StoreCharacterInfo() {
    ReferenceManagerCustomization* hub = ReferenceManagerCustomization::Instance.get();
    if (hub != nullptr && hub->storeAvatarInfoLocal) {
        hub->storeAvatarInfoLocal->StoreMaleAvatarInfo();
        hub->storeAvatarInfoLocal->StoreFemaleAvatarInfo();
    }
}

}  // namespace Zelvo::Project::Scripts::Character_Customization_Scene
