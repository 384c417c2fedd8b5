// The four schedule answers of the lobby, kept for the whole run. The first
// holder survives scene changes; a later one (the lobby loaded again) removes
// its own object, so the answers fetched earlier stay.
#pragma once

#include "lobby/EventsResponse.h"
#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

class EventsInfoHolder : public Expo::Platform::Component, public Expo::Platform::Holder<EventsInfoHolder> {
public:
    EventsResponse webinarResponse;
    EventsResponse concertResponse;
    EventsResponse specialEventResponse;
    EventsResponse liveWebinarResponse;

protected:
    void Awake() override;
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
