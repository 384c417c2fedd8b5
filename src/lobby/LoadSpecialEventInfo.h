// The special-event list: one item per event of the last special-event answer.
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

class LoadSpecialEventInfo : public Expo::Platform::Component {
public:
    Expo::Platform::Template specialEventTemplate;
    Expo::Platform::Ref<Expo::Platform::GameObject> specialEventParent;
    Expo::Platform::Ref<Expo::Platform::UI::ToggleGroup> toggleGroup;

    void InstantiateEvents();  // Rebuilds the list; the first item starts selected.
    void ClearItems();         // Removes every item.

protected:
    void OnEnable() override;

private:
    Expo::Platform::Subscription m_clear;
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
