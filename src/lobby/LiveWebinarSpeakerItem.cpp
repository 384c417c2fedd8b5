/*
 * Shows one speaker's name and picture, and writes the biography into a text shared by the
 * speakers when the toggle turns on. OnEnable subscribes before Start may switch the toggle on, so
 * the handler is already listening for that change.
 */
#include "lobby/LiveWebinarSpeakerItem.h"

#include "lobby/ReferenceManagerMenu.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

using namespace Expo::Platform;

void LiveWebinarSpeakerItem::OnEnable() {
    if (UI::Toggle* t = toggle.get()) {
        m_toggle = t->onValueChanged.Subscribe([this](bool on) {
            ReferenceManagerMenu* hub = ReferenceManagerMenu::Instance();
            if (on && hub != nullptr && hub->speakerBioText) {
                hub->speakerBioText->SetText(speaker.bio);
            }
        });
    }
}

void LiveWebinarSpeakerItem::OnDisable() {
    m_toggle.Reset();
}

void LiveWebinarSpeakerItem::Start() {
    if (UI::Toggle* t = toggle.get()) {
        t->SetGroup(toggleGroup.get());
    }
    if (speakerDesignationText) {
        // One text holds both: the name on the first line, the designation on the second.
        speakerDesignationText->SetText(speaker.name + "\n" + speaker.designation);
    }
    if (ReferenceManagerMenu* hub = ReferenceManagerMenu::Instance()) {
        hub->LoadImageInUi(speakerThumb, speaker.image);
    }
    if (activate && toggle) {
        toggle->SetIsOn(true);
    }
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
