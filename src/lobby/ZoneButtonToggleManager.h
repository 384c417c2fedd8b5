// The zone toggles: choosing a zone makes its category the next hall's and shows the
// zone's picture (on the lobby's hub while it is live, else on the world's). Switching a
// toggle off changes nothing. In the world it also keeps the map marker of the current
// zone: SetMarker when the world's first zone has loaded and when its zone choices call it.
#pragma once

#include <cstddef>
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

    // Marks the zone of categorySlugForBaseScene on the world map and makes it the world's
    // current zone; outdoors (an object tagged "exterior") no zone is current.
    void SetMarker();
    // SetMarker, then the first world zone toggle that is on becomes categorySlug.
    void InitialSelection();
    void DeActiveAll();  // Hides the seven world map markers.

protected:
    void Start() override;

private:
    void Choose(bool isOn, std::size_t zone);

    Expo::Platform::Subscription m_firstZone;
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene
