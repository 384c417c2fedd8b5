/*
 * Builds the special-event list from the answer kept in EventsInfoHolder, which must be stored
 * before InstantiateEvents is called. The hub has a separate clear event for this list, so
 * clearing the seminars or concerts does not empty it through this class.
 */
#include "lobby/LoadSpecialEventInfo.h"

#include "lobby/ClearItems.h"
#include "lobby/EventsInfoHolder.h"
#include "lobby/ListContainers.h"
#include "lobby/ReferenceManagerMenu.h"
#include "lobby/SpecialEventItem.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

void LoadSpecialEventInfo::OnEnable() {
    if (ReferenceManagerMenu* hub = ReferenceManagerMenu::Instance()) {
        Events::ClearItems::Listen(hub->specialEventsClearItems, m_clear, [this] { ClearItems(); });
    }
}

void LoadSpecialEventInfo::ClearItems() {
    RemoveAllChildren(specialEventParent.get());
}

void LoadSpecialEventInfo::InstantiateEvents() {
    ClearItems();
    EventsInfoHolder* holder = EventsInfoHolder::Instance();
    if (holder == nullptr) {
        return;
    }
    const EventsResponseData& data = holder->specialEventResponse.data;
    for (std::size_t i = 0; i < data.events.size(); ++i) {
        SpecialEventItem* item = AddItem<SpecialEventItem>(specialEventTemplate, specialEventParent.get());
        if (item == nullptr) {
            return;
        }
        item->gameObject().SetName(data.events[i].title);
        item->digitalEvent = data.events[i];
        // Every item gets the whole list of days, not just the day of its own event.
        item->eventDays = data.eventDays;
        item->toggleGroup = toggleGroup;
        // With three events the flags are true, false, false.
        item->activate = i == 0;
    }
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
