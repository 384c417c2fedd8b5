// The lobby's button handler: the ways into the world (exterior, memorial zone, a
// random exhibitor hall), into the live-streaming scene with the selected event,
// the music switch, the push-reminder list, and logout.
//
// Logout here forgets the session: the user name, password and token are cleared
// in memory and, a second later, in the file, the exhibitor chat is closed and
// "Auth Scene" opens, so the next sign-in needs a new one-time password.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "account/DataSecurity.h"
#include "platform/engine.h"

namespace Zelvo::Project::Scripts::App_Version_Check_Scene {
class SwitchScene;
}

namespace Zelvo::Project::Scripts::Menu_Scene {

class MenuSceneButtonManager : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<App_Version_Check_Scene::SwitchScene> switchScene;
    std::vector<std::string> exhibitorHallList{"Exhibitor_Hall_01", "Exhibitor_Hall_02", "Exhibitor_Hall_03"};

    void OnExteriorButtonClick();       // The world, starting outdoors.
    void OnTovanZoneButtonClick();      // The world, starting in the memorial zone.
    void OnStartTourButtonClick();      // The world, starting in a hall drawn at random.
    void OnClickAttendSpecialEvent();   // The selected special event's stream, or the join-event message.
    void OnSeminarButtonClick();        // The selected webinar's stream (the scene reports an empty link).
    void OnListenConcertButtonClick();  // The selected concert's stream, or the join-event message.
    void OnClickSoundOn(bool isOn);     // Music volume 1 or 0, kept in the settings store.
    void OnLogoutButtonClicked();
    void InstantiateNotification();  // Rebuilds the reminder list from AppManager.notificationList.
    void ShowTicker();               // Shows the new-reminder ticker.
    void ClearAll();                 // Empties the reminder list.

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    Expo::Platform::Task StoreLoginInfoInLocal(double delaySeconds);

    void EnterWorld(const std::string& firstZone);
    void OpenStream(const std::string& link, void (*select)(), bool needsLink);

    std::optional<Auth_Scene::DataSecurity> mSecurityManager;
    Expo::Platform::Subscription m_notifications;
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene
