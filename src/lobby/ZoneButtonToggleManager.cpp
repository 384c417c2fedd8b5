#include "lobby/ZoneButtonToggleManager.h"

#include "lobby/ExhibitorInfoHolder.h"
#include "lobby/ReferenceManagerMenu.h"

namespace Zelvo::Project::Scripts::Menu_Scene {

using Events::ExhibitorInfoHolder;
using Events::ReferenceManagerMenu;

namespace {
ReferenceManagerMenu* Hub() {
    return ReferenceManagerMenu::Instance();
}
}  // namespace

void ZoneButtonToggleManager::Choose(bool isOn, std::string_view slug, SpriteField (*picture)()) {
    if (!isOn) {
        return;
    }
    if (ExhibitorInfoHolder* holder = ExhibitorInfoHolder::Instance()) {
        holder->categorySlug = std::string(slug);
        holder->categorySlugForBaseScene = std::string(slug);
    }
    if (ReferenceManagerMenu* hub = Hub(); hub != nullptr && hub->zoneImage) {
        hub->zoneImage->sprite = picture();
    }
}

void ZoneButtonToggleManager::OnClickMadeInBangladesh(bool isOn) {
    Choose(isOn, mibSlug, [] { return Hub() ? Hub()->mibSprite : SpriteField(); });
}

void ZoneButtonToggleManager::OnClickEGovernance(bool isOn) {
    Choose(isOn, eGovernanceSlug, [] { return Hub() ? Hub()->eGovernanceSprite : SpriteField(); });
}

void ZoneButtonToggleManager::OnClickSoftware(bool isOn) {
    Choose(isOn, softwareSlug, [] { return Hub() ? Hub()->softwareSprite : SpriteField(); });
}

void ZoneButtonToggleManager::OnClickMadeSpecialZone(bool isOn) {
    Choose(isOn, specialSlug, [] { return Hub() ? Hub()->specialSprite : SpriteField(); });
}

void ZoneButtonToggleManager::OnClickBPO(bool isOn) {
    Choose(isOn, bpoSlug, [] { return Hub() ? Hub()->bpoSprite : SpriteField(); });
}

void ZoneButtonToggleManager::OnClickStartUp(bool isOn) {
    Choose(isOn, startUpSlug, [] { return Hub() ? Hub()->startUpSprite : SpriteField(); });
}

void ZoneButtonToggleManager::OnClickECommerce(bool isOn) {
    Choose(isOn, eCommerceSlug, [] { return Hub() ? Hub()->eCommerceSprite : SpriteField(); });
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene
