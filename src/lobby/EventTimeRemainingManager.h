// Starts the lobby's two countdowns from the server's values; a failed kind only
// empties its own line.
#pragma once

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

class EventRemainingTimeUi;
class EventTimeRemainingInfo;
class GetRemainingTime;

class EventTimeRemainingManager : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<EventRemainingTimeUi> eventRemainingTimeUi;

    void StartGettingRemainingTime();   // With a service token, or after fetching one.
    void GetEventTimesRemainingData();  // The concert request, then the webinar request.
    void GotJwtToken();
    void Failed();  // No service token: both lines empty.
    void GotWebinarRemainingTime();
    void FailedToGetWebinarRemainingTime();
    void GotConcerRemainingTime();
    void FailedToGetConcertRemainingTime();

protected:
    void Start() override;

private:
    Expo::Platform::Ref<GetRemainingTime> _getRemainingTime;
    Expo::Platform::Ref<EventTimeRemainingInfo> eventTimeRemainingInfo;
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
