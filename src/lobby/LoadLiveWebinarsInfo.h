// The live-webinar list: one item per event of the last live-webinar answer.
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

class LoadLiveWebinarsInfo : public Expo::Platform::Component {
public:
    Expo::Platform::Template liveEventTemplate;
    Expo::Platform::Ref<Expo::Platform::GameObject> liveEventTemplateParent;
    Expo::Platform::Ref<Expo::Platform::UI::ToggleGroup> toggleGroup;  // the container's, taken at start

    void InstantiateLiveEvents();  // Rebuilds the list; the first item starts selected.
    void ClearItems();             // Removes every item.

protected:
    void OnEnable() override;
    void Start() override;

private:
    Expo::Platform::Subscription m_clear;
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
