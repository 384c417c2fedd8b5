// The world UI's zone choices, music switch, and the chat request panel's and chat
// window's buttons (accept, reject, open, close, block). Every choice enters its zone shared
// (through a room); a hall is drawn at random from the three, the current one included.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lobby/ZoneButtonToggleManager.h"
#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Multiplayer {

class MultiplayerSceneHandler;

class MultiplayerSceneButtonController : public Expo::Platform::Component {
public:
    // The zone categories, the same words as the lobby's zone panel.
    using Zones = Menu_Scene::ZoneButtonToggleManager;
    static constexpr std::string_view mibSlug = Zones::mibSlug;
    static constexpr std::string_view eGovernanceSlug = Zones::eGovernanceSlug;
    static constexpr std::string_view softwareSlug = Zones::softwareSlug;
    static constexpr std::string_view specialSlug = Zones::specialSlug;
    static constexpr std::string_view bpoSlug = Zones::bpoSlug;
    static constexpr std::string_view startUpSlug = Zones::startUpSlug;
    static constexpr std::string_view eCommerceSlug = Zones::eCommerceSlug;
    static constexpr std::string_view tovanZoneSlug = Zones::tovanZoneSlug;

    std::vector<std::string> exhibitorHallList{"Exhibitor_Hall_01", "Exhibitor_Hall_02", "Exhibitor_Hall_03"};
    Expo::Platform::Ref<MultiplayerSceneHandler> multiplayerSceneHandler;

    void LoadTovanZone(const std::string& zoneName);
    void LoadExhibitorZone();
    void LoadExhibitorThroughSearch();
    void LoadExtendedExhibitor();
    void LoadRandomZone();
    void OnClickSoundOn(bool isOn);

    void AcceptMessageRequest();
    void RejectMessageRequest();
    void OpenChatWindow();
    void CloseChatWindow();
    void BlockUser();

protected:
    void Start() override;

private:
    void LoadRandomHall();
};

}  // namespace Zelvo::Project::Scripts::Multiplayer
