// One speaker of the selected live webinar; selected, it shows the speaker's biography.
#pragma once

#include "lobby/EventsResponse.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

// LiveEventItem fills the public data right after making the copy, and Start reads it once; later
// changes to the name or image are not shown.
class LiveWebinarSpeakerItem : public Expo::Platform::Component {
public:
    Speaker speaker;
    // Set for the first speaker alone; Start then switches its toggle on.
    bool activate = false;
    Expo::Platform::Ref<Expo::Platform::UI::ToggleGroup> toggleGroup;

    Expo::Platform::Ref<Expo::Platform::UI::Text> speakerDesignationText;
    Expo::Platform::Ref<Expo::Platform::UI::Image> speakerThumb;
    Expo::Platform::Ref<Expo::Platform::UI::Toggle> toggle;

protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    // Held from OnEnable to OnDisable, so a disabled item stops writing the biography.
    Expo::Platform::Subscription m_toggle;
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
