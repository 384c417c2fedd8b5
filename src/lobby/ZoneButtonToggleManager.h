// The zone toggles: choosing a zone makes its category the next hall's and shows
// the zone's picture. Switching a toggle off changes nothing. (The world's map
// markers are the world's half of this component.)
#pragma once

#include <memory>
#include <string_view>

#include "platform/engine.h"
#include "platform/world3d/texture.h"

namespace Zelvo::Project::Scripts::Menu_Scene {

class ZoneButtonToggleManager : public Expo::Platform::Component {
public:
    static constexpr std::string_view mibSlug = "made-in-bangladesh";
    static constexpr std::string_view eGovernanceSlug = "e-governance";
    static constexpr std::string_view softwareSlug = "mobile-software-innovation";
    static constexpr std::string_view specialSlug = "special";
    static constexpr std::string_view bpoSlug = "bpo";
    static constexpr std::string_view startUpSlug = "start-up-zone";
    static constexpr std::string_view eCommerceSlug = "e-commerce";
    static constexpr std::string_view tovanZoneSlug = "tovan-zone";

    void OnClickMadeInBangladesh(bool isOn);
    void OnClickEGovernance(bool isOn);
    void OnClickSoftware(bool isOn);
    void OnClickMadeSpecialZone(bool isOn);
    void OnClickBPO(bool isOn);
    void OnClickStartUp(bool isOn);
    void OnClickECommerce(bool isOn);

private:
    using SpriteField = std::shared_ptr<Expo::Platform::Sprite>;
    void Choose(bool isOn, std::string_view slug, SpriteField (*picture)());
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene
