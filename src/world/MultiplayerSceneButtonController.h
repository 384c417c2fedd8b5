// The world UI's zone choices and music switch. Every choice enters its zone shared
// (through a room); a hall is drawn at random from the three, the current one included.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Multiplayer {

class MultiplayerSceneHandler;

class MultiplayerSceneButtonController : public Expo::Platform::Component {
public:
    static constexpr std::string_view mibSlug = "made-in-bangladesh";
    static constexpr std::string_view eGovernanceSlug = "e-governance";
    static constexpr std::string_view softwareSlug = "mobile-software-innovation";
    static constexpr std::string_view specialSlug = "special";
    static constexpr std::string_view bpoSlug = "bpo";
    static constexpr std::string_view startUpSlug = "start-up-zone";
    static constexpr std::string_view eCommerceSlug = "e-commerce";
    static constexpr std::string_view tovanZoneSlug = "tovan-zone";

    std::vector<std::string> exhibitorHallList{"Exhibitor_Hall_01", "Exhibitor_Hall_02", "Exhibitor_Hall_03"};
    Expo::Platform::Ref<MultiplayerSceneHandler> multiplayerSceneHandler;

    void LoadTovanZone(const std::string& zoneName);
    void LoadExhibitorZone();
    void LoadExhibitorThroughSearch();
    void LoadExtendedExhibitor();
    void LoadRandomZone();
    void OnClickSoundOn(bool isOn);

protected:
    void Start() override;

private:
    void LoadRandomHall();
};

}  // namespace Zelvo::Project::Scripts::Multiplayer
