// The concert list: one item per day of the last concert answer (days without
// concerts remove themselves); the first day starts selected.
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

class LoadConcertInfo : public Expo::Platform::Component {
public:
    Expo::Platform::Template concertDayTemplate;
    Expo::Platform::Ref<Expo::Platform::GameObject> concertDayParent;
    Expo::Platform::Ref<Expo::Platform::UI::ToggleGroup> toggleGroup;

    void InstantiateConcertDays();  // Rebuilds the days.
    void ClearItems();              // Removes every day.

protected:
    void OnEnable() override;

private:
    Expo::Platform::Subscription m_clear;
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
