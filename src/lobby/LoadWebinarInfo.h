// The webinar list: one item per day of the last webinar answer, each with its halls.
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

class LoadWebinarInfo : public Expo::Platform::Component {
public:
    Expo::Platform::Template dayTemplate;
    Expo::Platform::Template hallTemplate;
    Expo::Platform::Ref<Expo::Platform::GameObject> dayParent;
    Expo::Platform::Ref<Expo::Platform::UI::ToggleGroup> toggleGroup;

    void InstantiateDays();  // Rebuilds the days.
    void ClearItems();       // Removes every day.

protected:
    void OnEnable() override;

private:
    Expo::Platform::Subscription m_clear;
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
