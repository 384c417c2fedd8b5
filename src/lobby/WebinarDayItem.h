// One webinar day with a hall item per hall; halls without seminars that day remove themselves.
#pragma once

#include <vector>

#include "lobby/EventsResponse.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

class WebinarDayItem : public Expo::Platform::Component {
public:
    EventDay eventDay;
    std::vector<EventRoom> eventRooms;
    Expo::Platform::Template hallTemplate;
    Expo::Platform::Ref<Expo::Platform::GameObject> hallParent;
    Expo::Platform::Ref<Expo::Platform::UI::ToggleGroup> toggleGroup;

    Expo::Platform::Ref<Expo::Platform::UI::Text> dayNameText;

    void ClearItems();  // Removes the halls.

protected:
    void OnEnable() override;
    void Start() override;

private:
    Expo::Platform::Subscription m_clear;
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
