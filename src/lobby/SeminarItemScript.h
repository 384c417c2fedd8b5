// One seminar of the selected hall with its reminder tick box.
#pragma once

#include "lobby/EventsResponse.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts {

class SignUpForSeminarManager;

class SeminarItemScript : public Expo::Platform::Component {
public:
    Menu_Scene::Events::DigitalEvent seminarEvent;
    Expo::Platform::Ref<Expo::Platform::UI::Toggle> toggle;  // its display carries an opacity group
    Expo::Platform::Ref<Expo::Platform::UI::Text> titleText;
    Expo::Platform::Ref<Expo::Platform::UI::Text> startTimeText;
    Expo::Platform::Ref<Expo::Platform::UI::Text> speakerText;

    void ToggleStratusChangedListener(bool isOn);  // Adds or removes the slug in the list to send.
    void Lock();  // A recorded reminder: ticked, no longer tappable, at half opacity.

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    Expo::Platform::Ref<SignUpForSeminarManager> _signUpForSeminarManager;
    Expo::Platform::Subscription m_toggle;
    bool m_started = false;
};

}  // namespace Zelvo::Project::Scripts
