/*
 * Builds the world's zone choice from one table. Each row yields a toggle, a hidden minimap marker
 * and a plain coloured sprite, which the loop stores in the hub through the row's member pointers.
 * When a toggle changes, its listener calls the row's method on the ZoneButtonToggleManager that
 * was put on the owner. The hub receives that manager before the toggles exist, and the single
 * zone image comes last.
 */
#include "scenes/WorldZoneChoice.h"

#include <memory>
#include <string>

#include "lobby/ZoneButtonToggleManager.h"
#include "platform/ui.h"
#include "world/MultiplayerReferenceManager.h"

namespace Expo::Scenes {

using namespace Expo::Platform;
using Zelvo::Project::Scripts::Menu_Scene::ZoneButtonToggleManager;
using Hub = Zelvo::Project::Scripts::Multiplayer::MultiplayerReferenceManager;

namespace {

// The member pointers say which manager method and which hub fields belong to a zone, so one loop
// can fill fields whose names follow no common pattern (mibToggle, MIB, mibSprite).
struct WorldZone {
    std::string name;  // toggle "<name>Toggle", marker "<name>Marker"
    void (ZoneButtonToggleManager::*choose)(bool);
    Ref<UI::Toggle> Hub::*toggle;
    Ref<GameObject> Hub::*marker;
    std::shared_ptr<Sprite> Hub::*sprite;
    Color color;
};

}  // namespace

void AddWorldZoneChoice(GameObject& owner, GameObject& zonesPanel, GameObject& minimap, Hub& hub) {
    using Z = ZoneButtonToggleManager;
    const WorldZone zones[] = {
        {"MadeInBangladesh", &Z::OnClickMadeInBangladesh, &Hub::mibToggle, &Hub::MIB, &Hub::mibSprite,
         Color{0.f, 0.5f, 0.f, 1.f}},
        {"EGovernance", &Z::OnClickEGovernance, &Hub::eGovernanceToggle, &Hub::eGovernance,
         &Hub::eGovernanceSprite, Color{0.f, 0.3f, 0.6f, 1.f}},
        {"Software", &Z::OnClickSoftware, &Hub::softwareToggle, &Hub::software, &Hub::softwareSprite,
         Color{0.5f, 0.f, 0.5f, 1.f}},
        {"SpecialZone", &Z::OnClickMadeSpecialZone, &Hub::specialToggle, &Hub::special, &Hub::specialSprite,
         Color{0.9f, 0.7f, 0.f, 1.f}},
        {"BPO", &Z::OnClickBPO, &Hub::bpoToggle, &Hub::BPO, &Hub::bpoSprite, Color{0.f, 0.6f, 0.6f, 1.f}},
        {"StartUp", &Z::OnClickStartUp, &Hub::startUpToggle, &Hub::startUp, &Hub::startUpSprite,
         Color{1.f, 0.4f, 0.f, 1.f}},
        {"ECommerce", &Z::OnClickECommerce, &Hub::eCommerceToggle, &Hub::eCommerce, &Hub::eCommerceSprite,
         Color{0.8f, 0.f, 0.3f, 1.f}},
    };
    auto& manager = owner.AddComponent<ZoneButtonToggleManager>();
    hub.zoneButtonToogleManager = &manager;
    GameObject& toggles = UI::CreateUIObject("ZoneToggles", &zonesPanel);
    auto& group = toggles.AddComponent<UI::ToggleGroup>();
    for (const WorldZone& z : zones) {
        UI::Toggle& t = UI::AddToggle(toggles, z.name + "Toggle", z.name, false, &group);
        // The listener outlives this function, so it keeps its own copy of the method pointer and
        // a Ref to the manager, tested before the call: with an empty Ref a change does nothing.
        t.onValueChanged.AddListener([ref = Ref<ZoneButtonToggleManager>(manager), op = z.choose](bool on) {
            if (ref) {
                (ref.get()->*op)(on);
            }
        });
        hub.*z.toggle = &t;
        GameObject& marker = UI::CreateUIObject(z.name + "Marker", &minimap);
        UI::AddImage(marker, "MarkerImage");
        // No zone is marked on the minimap until other code activates its marker.
        marker.SetActive(false);
        hub.*z.marker = &marker;
        auto texture = std::make_shared<Texture2D>(4, 4);
        texture->Fill(z.color);
        hub.*z.sprite = Sprite::Create(texture, z.name);
    }
    hub.zoneImage = &UI::AddImage(zonesPanel, "ZoneImage");
}

}  // namespace Expo::Scenes
