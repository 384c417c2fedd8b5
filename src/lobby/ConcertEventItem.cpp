/*
 * Shows one concert and, when its toggle is switched on, stores its link in the shared
 * VideoLinkHolder. Start fills the texts, status picture and speaker image from concertEvent, so
 * the creator has to set the fields before Start runs. Later selections arrive through the toggle
 * subscription, which exists only while the item is enabled.
 */
#include "lobby/ConcertEventItem.h"

#include "lobby/ReferenceManagerMenu.h"
#include "media/VideoLinkHolder.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

using namespace Expo::Platform;
using Zelvo::Project::Scripts::Video_Player_Scene::VideoLinkHolder;

void ConcertEventItem::OnEnable() {
    if (UI::Toggle* t = toggle.get()) {
        m_toggle = t->onValueChanged.Subscribe([this](bool on) {
            if (on) {
                SelectLink();
            }
        });
    }
}

void ConcertEventItem::OnDisable() {
    m_toggle.Reset();
}

void ConcertEventItem::Start() {
    ReferenceManagerMenu* hub = ReferenceManagerMenu::Instance();
    if (timeText) {
        timeText->SetText(concertEvent.start_time + " - " + concertEvent.end_time);
    }
    if (titleText) {
        titleText->SetText(concertEvent.title);
    }
    if (hub != nullptr && statusImage) {
        const VideoStatus status = GetVideoStatus(concertEvent);
        // Any status other than Live or Recorded passes false twice.
        statusImage->sprite = hub->StatusSprite(status == VideoStatus::Live, status == VideoStatus::Recorded);
    }
    if (UI::Toggle* t = toggle.get()) {
        t->SetGroup(toggleGroup.get());
        if (activate) {
            t->SetIsOn(true);
        }
        // Covers a toggle that was already on; if SetIsOn has just notified the listener, the same
        // link is stored again.
        if (t->isOn()) {
            SelectLink();
        }
    }
    if (hub != nullptr && !concertEvent.speakers.empty() && !concertEvent.speakers.front().image.empty()) {
        hub->LoadImageInUi(image, concertEvent.speakers.front().image);
    }
}

void ConcertEventItem::SelectLink() {
    if (VideoLinkHolder* holder = VideoLinkHolder::Instance()) {
        holder->selectedConcertLink = GetVideoLink(concertEvent);
    }
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
