// One live webinar. Selected, it picks its link for the seminar button, shows its
// details and lists its speakers (the first one selected).
#pragma once

#include "lobby/EventsResponse.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

class LiveEventItem : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<Expo::Platform::UI::ToggleGroup> toggleGroup;
    DigitalEvent liveDigitalEvent;
    bool activate = false;

    Expo::Platform::Ref<Expo::Platform::UI::Text> liveEventNameText;
    Expo::Platform::Ref<Expo::Platform::UI::Text> liveEventTopicText;
    Expo::Platform::Ref<Expo::Platform::UI::Text> liveEventShortDesText;
    Expo::Platform::Ref<Expo::Platform::UI::Toggle> toggle;

    void ClearItems();  // Empties the speaker thumbnails.

protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void OnToggle(bool isOn);
    Expo::Platform::Subscription m_clear;
    Expo::Platform::Subscription m_toggle;
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
