// One concert of the selected day; selected, it picks its link for the listen button.
#pragma once

#include "lobby/EventsResponse.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

class ConcertEventItem : public Expo::Platform::Component {
public:
    // Set by ConcertDayItem right after creation; Start reads it, so a later change does not reach
    // the texts.
    DigitalEvent concertEvent;
    Expo::Platform::Ref<Expo::Platform::UI::ToggleGroup> toggleGroup;
    // Makes Start switch the toggle on; false leaves the toggle as it was created.
    bool activate = false;

    Expo::Platform::Ref<Expo::Platform::UI::Text> titleText;
    Expo::Platform::Ref<Expo::Platform::UI::Text> timeText;
    Expo::Platform::Ref<Expo::Platform::UI::Image> image;
    Expo::Platform::Ref<Expo::Platform::UI::Image> statusImage;
    Expo::Platform::Ref<Expo::Platform::UI::Toggle> toggle;

protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void SelectLink();
    // Held between OnEnable and OnDisable, so toggling a disabled item does not change the chosen
    // link.
    Expo::Platform::Subscription m_toggle;
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
