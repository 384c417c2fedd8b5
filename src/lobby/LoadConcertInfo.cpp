/*
 * Rebuilds the concert days from the answer kept in EventsInfoHolder, so that answer must be
 * stored before InstantiateConcertDays is called. The hub's clear event empties the same container
 * without rebuilding it. An answer with no days leaves the list empty.
 */
#include "lobby/LoadConcertInfo.h"

#include "lobby/ClearItems.h"
#include "lobby/ConcertDayItem.h"
#include "lobby/EventsInfoHolder.h"
#include "lobby/ListContainers.h"
#include "lobby/ReferenceManagerMenu.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

void LoadConcertInfo::OnEnable() {
    if (ReferenceManagerMenu* hub = ReferenceManagerMenu::Instance()) {
        Events::ClearItems::Listen(hub->ConcertEventsClearItems, m_clear, [this] { ClearItems(); });
    }
}

void LoadConcertInfo::ClearItems() {
    RemoveAllChildren(concertDayParent.get());
}

void LoadConcertInfo::InstantiateConcertDays() {
    // Comes before the holder check, so the old days go even when there is no holder.
    ClearItems();
    EventsInfoHolder* holder = EventsInfoHolder::Instance();
    if (holder == nullptr) {
        return;
    }
    const EventsResponseData& data = holder->concertResponse.data;
    for (std::size_t i = 0; i < data.eventDays.size(); ++i) {
        ConcertDayItem* item = AddItem<ConcertDayItem>(concertDayTemplate, concertDayParent.get());
        if (item == nullptr) {
            return;
        }
        item->gameObject().SetName(data.eventDays[i].title);
        item->toggleGroup = toggleGroup;
        // Each day receives the full, unfiltered event list together with its own day.
        item->events = data.events;
        item->eventDay = data.eventDays[i];
        item->activate = i == 0;
    }
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
