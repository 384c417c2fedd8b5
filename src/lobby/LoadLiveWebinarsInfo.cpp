/*
 * Builds the live-webinar list from the answer kept in EventsInfoHolder and hands each new
 * LiveEventItem its event and the container's toggle group. The answer must be stored before
 * InstantiateLiveEvents is called. The hub's seminar clear event empties the list without
 * rebuilding it.
 */
#include "lobby/LoadLiveWebinarsInfo.h"

#include "lobby/ClearItems.h"
#include "lobby/EventsInfoHolder.h"
#include "lobby/ListContainers.h"
#include "lobby/LiveEventItem.h"
#include "lobby/ReferenceManagerMenu.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

void LoadLiveWebinarsInfo::OnEnable() {
    if (ReferenceManagerMenu* hub = ReferenceManagerMenu::Instance()) {
        Events::ClearItems::Listen(hub->SeminarEventsClearItems, m_clear, [this] { ClearItems(); });
    }
}

void LoadLiveWebinarsInfo::Start() {
    if (Expo::Platform::GameObject* parent = liveEventTemplateParent.get()) {
        toggleGroup = parent->GetComponent<Expo::Platform::UI::ToggleGroup>();
    }
}

void LoadLiveWebinarsInfo::ClearItems() {
    RemoveAllChildren(liveEventTemplateParent.get());
}

void LoadLiveWebinarsInfo::InstantiateLiveEvents() {
    ClearItems();
    EventsInfoHolder* holder = EventsInfoHolder::Instance();
    if (holder == nullptr) {
        return;
    }
    // The list may be built before Start has run, so the group is fetched here if still unset;
    // otherwise the items would join no group.
    if (!toggleGroup && liveEventTemplateParent) {
        toggleGroup = liveEventTemplateParent->GetComponent<Expo::Platform::UI::ToggleGroup>();
    }
    const auto& events = holder->liveWebinarResponse.data.events;
    for (std::size_t i = 0; i < events.size(); ++i) {
        LiveEventItem* item = AddItem<LiveEventItem>(liveEventTemplate, liveEventTemplateParent.get());
        // A missing template, container or component would fail for the next event too, so the
        // loop ends here.
        if (item == nullptr) {
            return;
        }
        item->gameObject().SetName(events[i].title);
        item->liveDigitalEvent = events[i];
        item->toggleGroup = toggleGroup;
        item->activate = i == 0;
    }
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
