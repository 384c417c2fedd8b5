/*
 * Shows one live webinar and makes it the current one when its toggle turns on: the link goes to
 * VideoLinkHolder, the texts and speaker thumbnails to the views held by ReferenceManagerMenu.
 * OnEnable subscribes before Start may switch the toggle on, so a change raised there already
 * reaches OnToggle. liveDigitalEvent, toggleGroup and activate must be set before Start reads
 * them.
 */
#include "lobby/LiveEventItem.h"

#include "lobby/ClearItems.h"
#include "lobby/ListContainers.h"
#include "lobby/LiveWebinarSpeakerItem.h"
#include "lobby/ReferenceManagerMenu.h"
#include "media/VideoLinkHolder.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

using namespace Expo::Platform;
using Zelvo::Project::Scripts::Video_Player_Scene::VideoLinkHolder;

void LiveEventItem::OnEnable() {
    if (ReferenceManagerMenu* hub = ReferenceManagerMenu::Instance()) {
        Events::ClearItems::Listen(hub->SeminarEventsClearItems, m_clear, [this] { ClearItems(); });
    }
    if (UI::Toggle* t = toggle.get()) {
        m_toggle = t->onValueChanged.Subscribe([this](bool on) { OnToggle(on); });
    }
}

void LiveEventItem::OnDisable() {
    m_toggle.Reset();
}

void LiveEventItem::Start() {
    if (liveEventNameText) {
        liveEventNameText->SetText(liveDigitalEvent.title);
    }
    // Topics and speakers may be empty; the text then keeps what the template gave it. Otherwise
    // just the first entry is shown.
    if (!liveDigitalEvent.topics.empty() && liveEventTopicText) {
        liveEventTopicText->SetText(liveDigitalEvent.topics.front().title);
    }
    if (!liveDigitalEvent.speakers.empty() && liveEventShortDesText) {
        liveEventShortDesText->SetText(liveDigitalEvent.speakers.front().name);
    }
    if (UI::Toggle* t = toggle.get()) {
        // The group is joined before the toggle is switched on, so the group already knows it when
        // it becomes the selected one.
        t->SetGroup(toggleGroup.get());
        if (activate) {
            t->SetIsOn(true);
        }
    }
}

void LiveEventItem::ClearItems() {
    if (ReferenceManagerMenu* hub = ReferenceManagerMenu::Instance()) {
        RemoveAllChildren(hub->speakerThumbParent.get());
    }
}

void LiveEventItem::OnToggle(bool isOn) {
    // Switching off leaves the link, texts and thumbnails in place; the next item switched on
    // replaces them.
    if (!isOn) {
        return;
    }
    if (VideoLinkHolder* holder = VideoLinkHolder::Instance()) {
        // Stored before the hub check, so the link is chosen even when there is no hub to show the
        // details.
        holder->selectedWebinarLink = GetVideoLink(liveDigitalEvent);
    }
    ReferenceManagerMenu* hub = ReferenceManagerMenu::Instance();
    if (hub == nullptr) {
        return;
    }
    if (hub->liveWebinarsDetailsText) {
        hub->liveWebinarsDetailsText->SetText(liveDigitalEvent.short_content);
    }
    if (!liveDigitalEvent.topics.empty() && hub->liveWebinarsTileText) {
        hub->liveWebinarsTileText->SetText(liveDigitalEvent.topics.front().title);
    }
    ClearItems();
    GameObject* parent = hub->speakerThumbParent.get();
    // The group sits on the container itself. A null container makes AddItem return null, which
    // ends the loop on its first pass.
    UI::ToggleGroup* group = parent != nullptr ? parent->GetComponent<UI::ToggleGroup>() : nullptr;
    for (std::size_t i = 0; i < liveDigitalEvent.speakers.size(); ++i) {
        auto* item = AddItem<LiveWebinarSpeakerItem>(hub->speakerThumb, parent);
        if (item == nullptr) {
            return;
        }
        item->gameObject().SetName(liveDigitalEvent.speakers[i].name);
        item->speaker = liveDigitalEvent.speakers[i];
        item->toggleGroup = group;
        item->activate = i == 0;
    }
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
