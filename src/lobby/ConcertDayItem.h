// One concert day. Switched on (and when it starts) it fills the shared concert
// list with that day's concerts; a day without concerts removes itself.
#pragma once

#include <vector>

#include "lobby/EventsResponse.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

class ConcertDayItem : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<Expo::Platform::UI::ToggleGroup> toggleGroup;
    std::vector<DigitalEvent> events;  // every concert of the answer
    EventDay eventDay;
    bool activate = false;

    Expo::Platform::Ref<Expo::Platform::UI::Text> dayText;
    Expo::Platform::Ref<Expo::Platform::UI::Toggle> _toggle;

    void FillConcerts();  // Rebuilds the shared concert list for this day.
    void ClearItems();    // Empties the shared concert list.

protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    Expo::Platform::Subscription m_clear;
    Expo::Platform::Subscription m_toggleSubscription;
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
