// Fetches the schedule for the lobby: the webinars when the lobby opens, the other
// kinds when their list opens; each success rebuilds its list.
#pragma once

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

class GetEventsResponse;
class LoadWebinarInfo;
class LoadSpecialEventInfo;
class LoadLiveWebinarsInfo;
class LoadConcertInfo;

class EventsManager : public Expo::Platform::Component {
public:
    void GetWebinarEventData();
    void GetSpecialEventData();
    void GetLiveWebinarEventData();
    void GetConcertEventData();
    void GetAllData();  // The webinars only; the other kinds wait until their list opens.

    void GotWebinarData();
    void GotSpecialEventsData();
    void GotLiveWebinarData();
    void GotConcertData();
    void OnFail();  // The no-data message view.

protected:
    void Start() override;

private:
    Expo::Platform::Ref<GetEventsResponse> _getEventsResponse;
    Expo::Platform::Ref<LoadWebinarInfo> _loadWebinarInfo;
    Expo::Platform::Ref<LoadSpecialEventInfo> _loadSpecialEventInfo;
    Expo::Platform::Ref<LoadLiveWebinarsInfo> _loadLiveWebinarsInfo;
    Expo::Platform::Ref<LoadConcertInfo> _loadConcertInfo;
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
