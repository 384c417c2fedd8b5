// The four schedule requests of the lobby: one endpoint, a different query per
// kind. Each call reports to its own callbacks; a success enables the kind's
// button, a failure disables it and shows the no-data view. Answers are kept in
// EventsInfoHolder. The webinar request also asks for the microphone a second
// after its answer, whatever the outcome.
#pragma once

#include <string_view>

#include "app/BackendRequest.h"
#include "lobby/EventsResponse.h"
#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

class EventsInfoHolder;

class GetEventsResponse : public Expo::Platform::Component {
public:
    enum class Kind { SpecialEvents, Webinars, LiveWebinars, Concerts };

    void GetSpecialEventData(Core::Callback onSuccess, Core::Callback onFail);
    void GetWebinarEventData(Core::Callback onSuccess, Core::Callback onFail);
    void GetLiveWebinarEventData(Core::Callback onSuccess, Core::Callback onFail);
    void GetConcertEventData(Core::Callback onSuccess, Core::Callback onFail);
    void TakeMicrophonePermission();  // Asks for the microphone unless it is granted.

    static std::string_view QueryOf(Kind kind);  // "type=webinars", ...

protected:
    void Start() override;

private:
    void Fetch(Kind kind, Core::Callback onSuccess, Core::Callback onFail);
    Expo::Platform::Task EventsRequestCo(Kind kind, Core::Callback onSuccess, Core::Callback onFail);
    EventsInfoHolder* Holder();

    Expo::Platform::Ref<EventsInfoHolder> _eventsInfoHolder;
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
