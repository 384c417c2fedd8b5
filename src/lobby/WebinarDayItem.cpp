/*
 * Fills a day's panel with one hall item per room at start, and empties it again when the hub's
 * clear event is raised.
 */
#include "lobby/WebinarDayItem.h"

#include "lobby/ClearItems.h"
#include "lobby/HallItem.h"
#include "lobby/ListContainers.h"
#include "lobby/ReferenceManagerMenu.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

void WebinarDayItem::OnEnable() {
    if (ReferenceManagerMenu* hub = ReferenceManagerMenu::Instance()) {
        Events::ClearItems::Listen(hub->SeminarEventsClearItems, m_clear, [this] { ClearItems(); });
    }
}

void WebinarDayItem::ClearItems() {
    RemoveAllChildren(hallParent.get());
}

void WebinarDayItem::Start() {
    // Children already under hallParent would otherwise stay mixed in with the new halls.
    ClearItems();
    for (const EventRoom& room : eventRooms) {
        HallItem* hall = AddItem<HallItem>(hallTemplate, hallParent.get());
        // Each further room would use the same template and parent, so one failure ends the loop;
        // the day name is still set.
        if (hall == nullptr) {
            break;
        }
        hall->gameObject().SetName(room.title);
        hall->toggleGroup = toggleGroup;
        hall->hallData = room;
        hall->daySlug = eventDay.slug;
    }
    if (dayNameText) {
        dayNameText->SetText(eventDay.title);
    }
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
