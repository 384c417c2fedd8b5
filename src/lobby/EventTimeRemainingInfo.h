// The last countdown answers of the lobby, one per kind.
#pragma once

#include "lobby/EventRemainingResponse.h"
#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

class EventTimeRemainingInfo : public Expo::Platform::Component {
public:
    EventRemainingResponse concertRemainingResponse;
    EventRemainingResponse webinarsRemainingResponse;
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
