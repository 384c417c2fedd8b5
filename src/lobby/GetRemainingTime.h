// The two countdown requests: seconds until the next webinar and the next concert.
// Each call reports to its own callbacks; answers go to EventTimeRemainingInfo.
#pragma once

#include "app/BackendRequest.h"
#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

class EventTimeRemainingInfo;

class GetRemainingTime : public Expo::Platform::Component {
public:
    void GetWebinarsTimeRemainingData(Core::Callback onSuccess, Core::Callback onFail);
    void GetConcertTimeRemainingData(Core::Callback onSuccess, Core::Callback onFail);

protected:
    void Start() override;

private:
    Expo::Platform::Task RemainingCo(bool concert, Core::Callback onSuccess, Core::Callback onFail);
    EventTimeRemainingInfo* Info();

    Expo::Platform::Ref<EventTimeRemainingInfo> _eventTimeRemainingInfo;
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
