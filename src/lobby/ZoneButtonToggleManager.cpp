/*
 * Turns a zone choice into the category slug and picture the hubs use, and keeps the world's map
 * marker on the current zone. Everything goes through the table kZones: the toggle handlers pass a
 * row number to Choose, which stores the slug in ExhibitorInfoHolder and swaps the picture.
 * SetMarker later reads categorySlugForBaseScene back from that holder to find the row to mark.
 * The holder is thus the link between choosing a zone and marking it.
 */
#include "lobby/ZoneButtonToggleManager.h"

#include <array>
#include <string>

#include "lobby/ExhibitorInfoHolder.h"
#include "lobby/ReferenceManagerMenu.h"
#include "world/MultiplayerReferenceManager.h"

namespace Zelvo::Project::Scripts::Menu_Scene {

using namespace Expo::Platform;
using Events::ExhibitorInfoHolder;
using Events::ReferenceManagerMenu;
using World = Multiplayer::MultiplayerReferenceManager;
using SpriteField = std::shared_ptr<Sprite>;

namespace {

// One zone of the table: its slug and where each hub keeps its picture, marker and toggle.
struct ZoneRow {
    std::string_view slug;
    // Pointers to members, not to objects: the table can be constexpr and is applied to whichever
    // hub instance is live at the time of use.
    SpriteField ReferenceManagerMenu::*lobbySprite;
    SpriteField World::*worldSprite;
    Ref<GameObject> World::*marker;
    Ref<UI::Toggle> World::*toggle;
};

using Z = ZoneButtonToggleManager;
// Row order matters: the OnClick handlers pass 0 to 6 as fixed numbers, and row 0 is what
// SetMarker falls back to.
constexpr std::array<ZoneRow, 7> kZones{{
    {Z::mibSlug, &ReferenceManagerMenu::mibSprite, &World::mibSprite, &World::MIB, &World::mibToggle},
    {Z::eGovernanceSlug, &ReferenceManagerMenu::eGovernanceSprite, &World::eGovernanceSprite,
     &World::eGovernance, &World::eGovernanceToggle},
    {Z::softwareSlug, &ReferenceManagerMenu::softwareSprite, &World::softwareSprite, &World::software,
     &World::softwareToggle},
    {Z::specialSlug, &ReferenceManagerMenu::specialSprite, &World::specialSprite, &World::special,
     &World::specialToggle},
    {Z::bpoSlug, &ReferenceManagerMenu::bpoSprite, &World::bpoSprite, &World::BPO, &World::bpoToggle},
    {Z::startUpSlug, &ReferenceManagerMenu::startUpSprite, &World::startUpSprite, &World::startUp,
     &World::startUpToggle},
    {Z::eCommerceSlug, &ReferenceManagerMenu::eCommerceSprite, &World::eCommerceSprite, &World::eCommerce,
     &World::eCommerceToggle},
}};

// Writes categorySlug only; categorySlugForBaseScene keeps the last choice made.
void SetCategory(ExhibitorInfoHolder* holder, std::string_view slug) {
    if (holder != nullptr) {
        holder->categorySlug = std::string(slug);
    }
}

}  // namespace

void ZoneButtonToggleManager::Start() {
    // Continues only when the world hub exists without a lobby hub, since the markers belong to
    // the world.
    if (ReferenceManagerMenu::Instance() != nullptr || World::Instance() == nullptr) {
        return;
    }
    // The world starts before its first zone is in: mark once that zone has loaded, so
    // that outdoors is known as outdoors (and before the zone's own components start).
    m_firstZone = SceneManager::sceneLoaded().Subscribe([this](Scene, LoadSceneMode mode) {
        if (mode == LoadSceneMode::Additive) {
            // Ends the subscription, so only the first additive load marks a zone from here.
            m_firstZone.Reset();
            SetMarker();
        }
    });
}

void ZoneButtonToggleManager::Choose(bool isOn, std::size_t zone) {
    if (!isOn) {
        return;
    }
    // The index is not checked and must be below 7.
    const ZoneRow& row = kZones[zone];
    if (ExhibitorInfoHolder* holder = ExhibitorInfoHolder::Instance()) {
        holder->categorySlug = std::string(row.slug);
        // SetMarker reads this second copy, so it survives later changes to categorySlug.
        holder->categorySlugForBaseScene = std::string(row.slug);
    }
    // A live lobby hub wins even when it has no zoneImage; the world's picture is then left alone.
    if (ReferenceManagerMenu* lobby = ReferenceManagerMenu::Instance()) {
        if (lobby->zoneImage) {
            lobby->zoneImage->sprite = lobby->*row.lobbySprite;
        }
    } else if (World* world = World::Instance(); world != nullptr && world->zoneImage) {
        world->zoneImage->sprite = world->*row.worldSprite;
    }
}

void ZoneButtonToggleManager::OnClickMadeInBangladesh(bool isOn) {
    Choose(isOn, 0);
}
void ZoneButtonToggleManager::OnClickEGovernance(bool isOn) {
    Choose(isOn, 1);
}
void ZoneButtonToggleManager::OnClickSoftware(bool isOn) {
    Choose(isOn, 2);
}
void ZoneButtonToggleManager::OnClickMadeSpecialZone(bool isOn) {
    Choose(isOn, 3);
}
void ZoneButtonToggleManager::OnClickBPO(bool isOn) {
    Choose(isOn, 4);
}
void ZoneButtonToggleManager::OnClickStartUp(bool isOn) {
    Choose(isOn, 5);
}
void ZoneButtonToggleManager::OnClickECommerce(bool isOn) {
    Choose(isOn, 6);
}

void ZoneButtonToggleManager::DeActiveAll() {
    World* world = World::Instance();
    if (world == nullptr) {
        return;
    }
    for (const ZoneRow& row : kZones) {
        if (GameObject* marker = (world->*row.marker).get()) {
            marker->SetActive(false);
        }
    }
}

void ZoneButtonToggleManager::SetMarker() {
    // Hiding all markers before the early returns leaves none showing outdoors or in the tovan
    // zone.
    DeActiveAll();
    World* world = World::Instance();
    ExhibitorInfoHolder* holder = ExhibitorInfoHolder::Instance();
    if (GameObject::FindWithTag("exterior") != nullptr) {
        // Outdoors clears the category but not categorySlugForBaseScene, so the chosen zone can be
        // marked again later.
        SetCategory(holder, "");
        if (world != nullptr) {
            world->currentZoneSlug.clear();
        }
        return;
    }
    const std::string zone = holder != nullptr ? holder->categorySlugForBaseScene : std::string();
    // This zone has no row in kZones, so without this branch it would be marked as the first zone.
    if (zone == tovanZoneSlug) {
        SetCategory(holder, tovanZoneSlug);
        if (world != nullptr) {
            world->currentZoneSlug = std::string(tovanZoneSlug);
        }
        return;
    }
    const ZoneRow* shown = &kZones[0];  // anything else marks the first zone
    // With "bpo" the loop stops changing at row 4, so world->BPO is shown and currentZoneSlug
    // becomes "bpo"; an unlisted slug leaves row 0.
    for (const ZoneRow& row : kZones) {
        if (row.slug == zone) {
            shown = &row;
        }
    }
    if (world == nullptr) {
        return;
    }
    if (GameObject* marker = (world->*shown->marker).get()) {
        marker->SetActive(true);
    }
    // Set even when the zone's marker object is missing.
    world->currentZoneSlug = std::string(shown->slug);
}

void ZoneButtonToggleManager::InitialSelection() {
    // Has to come first: SetMarker may write categorySlug itself, and a toggle that is on must
    // override that.
    SetMarker();
    World* world = World::Instance();
    if (world == nullptr) {
        return;
    }
    // Table order decides if several toggles are on; if none is, categorySlug stays as SetMarker
    // left it.
    for (const ZoneRow& row : kZones) {
        if (const UI::Toggle* toggle = (world->*row.toggle).get(); toggle != nullptr && toggle->isOn()) {
            SetCategory(ExhibitorInfoHolder::Instance(), row.slug);
            return;
        }
    }
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene
