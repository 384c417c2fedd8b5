// One special event: title, picture, day, time and status; selecting it picks its
// video link for the attend button.
#pragma once

#include <vector>

#include "lobby/EventsResponse.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

class SpecialEventItem : public Expo::Platform::Component {
public:
    DigitalEvent digitalEvent;
    std::vector<EventDay> eventDays;
    Expo::Platform::Ref<Expo::Platform::UI::ToggleGroup> toggleGroup;
    bool activate = false;

    Expo::Platform::Ref<Expo::Platform::UI::Text> titleText;
    Expo::Platform::Ref<Expo::Platform::UI::Image> speakerImage;
    Expo::Platform::Ref<Expo::Platform::UI::Image> statusImage;
    Expo::Platform::Ref<Expo::Platform::UI::Text> deyText;
    Expo::Platform::Ref<Expo::Platform::UI::Text> timeText;
    Expo::Platform::Ref<Expo::Platform::UI::Toggle> selectToggle;

    void LoadImage();  // The first speaker's picture, when there is a speaker.

protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void OnToggle(bool isOn);
    Expo::Platform::Subscription m_toggle;
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
