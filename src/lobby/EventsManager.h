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
    // From the start (the token comes first) until the webinar answer is in: the
    // Webinars button must not ask again then, or a late second answer rebuilds the
    // days under the visitor's choice.
    bool WebinarsPending() const { return m_webinarsPending > 0; }

    void GotWebinarData();
    void GotSpecialEventsData();
    void GotLiveWebinarData();
    void GotConcertData();
    void OnFail();  // The no-data message view.

protected:
    void Start() override;
    void OnDisable() override;

private:
    void WebinarsDone();

    Expo::Platform::Ref<GetEventsResponse> _getEventsResponse;
    Expo::Platform::Ref<LoadWebinarInfo> _loadWebinarInfo;
    Expo::Platform::Ref<LoadSpecialEventInfo> _loadSpecialEventInfo;
    Expo::Platform::Ref<LoadLiveWebinarsInfo> _loadLiveWebinarsInfo;
    Expo::Platform::Ref<LoadConcertInfo> _loadConcertInfo;
    int m_webinarsPending = 0;
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
