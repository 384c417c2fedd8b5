/*
 * Builds the webinar days from the answer kept in EventsInfoHolder, which must be stored before
 * InstantiateDays is called. Each day item is handed what it needs for its halls: the rooms and
 * the hall template. The hub's seminar clear event empties the days.
 */
#include "lobby/LoadWebinarInfo.h"

#include "lobby/ClearItems.h"
#include "lobby/EventsInfoHolder.h"
#include "lobby/ListContainers.h"
#include "lobby/ReferenceManagerMenu.h"
#include "lobby/WebinarDayItem.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

void LoadWebinarInfo::OnEnable() {
    if (ReferenceManagerMenu* hub = ReferenceManagerMenu::Instance()) {
        Events::ClearItems::Listen(hub->SeminarEventsClearItems, m_clear, [this] { ClearItems(); });
    }
}

void LoadWebinarInfo::ClearItems() {
    RemoveAllChildren(dayParent.get());
}

void LoadWebinarInfo::InstantiateDays() {
    ClearItems();
    EventsInfoHolder* holder = EventsInfoHolder::Instance();
    if (holder == nullptr) {
        return;
    }
    const EventsResponseData& data = holder->webinarResponse.data;
    for (const EventDay& day : data.eventDays) {
        WebinarDayItem* item = AddItem<WebinarDayItem>(dayTemplate, dayParent.get());
        if (item == nullptr) {
            return;
        }
        item->gameObject().SetName(day.title);
        // Every day gets all the rooms; HallItem removes itself when its day has no seminar there.
        item->eventRooms = data.eventRooms;
        item->hallTemplate = hallTemplate;
        item->eventDay = day;
        item->toggleGroup = toggleGroup;
    }
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
