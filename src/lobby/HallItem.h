// One hall of one webinar day. Switched on (and when it starts) it fills the shared
// seminar list with that day's seminars in the hall; with none it removes itself.
#pragma once

#include <string>

#include "lobby/EventsResponse.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

class EventsInfoHolder;

class HallItem : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<Expo::Platform::UI::ToggleGroup> toggleGroup;
    EventRoom hallData;
    Expo::Platform::Ref<EventsInfoHolder> eventsInfoHolder;
    std::string daySlug;

    Expo::Platform::Ref<Expo::Platform::UI::Text> hallNameText;
    Expo::Platform::Ref<Expo::Platform::UI::Toggle> _toggle;

    void FillSeminars();  // Rebuilds the shared seminar list for this day and hall.
    void ClearItems();    // Empties the shared seminar list.

protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    Expo::Platform::Subscription m_clear;
    Expo::Platform::Subscription m_toggleSubscription;
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
