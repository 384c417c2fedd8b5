/*
 * Shows one special event and passes its video link on when it is selected. Start fills the view
 * from digitalEvent and eventDays, so both must be set before it runs. The link goes into the
 * shared VideoLinkHolder, where the latest selection replaces the one before.
 */
#include "lobby/SpecialEventItem.h"

#include "lobby/ReferenceManagerMenu.h"
#include "media/VideoLinkHolder.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

using Zelvo::Project::Scripts::Video_Player_Scene::VideoLinkHolder;

void SpecialEventItem::OnEnable() {
    if (Expo::Platform::UI::Toggle* t = selectToggle.get()) {
        m_toggle = t->onValueChanged.Subscribe([this](bool on) { OnToggle(on); });
    }
}

void SpecialEventItem::OnDisable() {
    m_toggle.Reset();
}

void SpecialEventItem::Start() {
    ReferenceManagerMenu* hub = ReferenceManagerMenu::Instance();
    if (titleText) {
        titleText->SetText(digitalEvent.title);
    }
    if (hub != nullptr) {
        hub->LoadImageInUi(speakerImage, digitalEvent.thumb);
    }
    const EventDay* day = nullptr;
    for (const EventDay& d : eventDays) {
        if (d.slug == digitalEvent.day) {
            day = &d;  // the last match wins
        }
    }
    // Without a matching day the text element keeps its content.
    if (day != nullptr && deyText) {
        deyText->SetText(day->date);
    }
    if (timeText) {
        timeText->SetText(digitalEvent.start_time + " - " + digitalEvent.end_time);
    }
    if (hub != nullptr && statusImage) {
        const VideoStatus status = GetVideoStatus(digitalEvent);
        statusImage->sprite = hub->StatusSprite(status == VideoStatus::Live, status == VideoStatus::Recorded);
    }
    if (Expo::Platform::UI::Toggle* t = selectToggle.get()) {
        // The group is set before ticking, so the preselection happens as a member of it. OnEnable
        // has already subscribed, so ticking also stores this event's link.
        t->SetGroup(toggleGroup.get());
        if (activate) {
            t->SetIsOn(true);
        }
    }
}

void SpecialEventItem::LoadImage() {
    // Uses the same image as the thumbnail; without speakers the picture stays as it is.
    if (!digitalEvent.speakers.empty()) {
        if (ReferenceManagerMenu* hub = ReferenceManagerMenu::Instance()) {
            hub->LoadImageInUi(speakerImage, digitalEvent.speakers.front().image);
        }
    }
}

void SpecialEventItem::OnToggle(bool isOn) {
    // Deselecting leaves the stored link alone, so the order in which a group switches one item
    // off and another on does not matter.
    if (!isOn) {
        return;
    }
    if (VideoLinkHolder* holder = VideoLinkHolder::Instance()) {
        holder->selectedSpecialEventLink = GetVideoLink(digitalEvent);
    }
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
