/*
 * Fills one shared container with the concerts whose day matches this item's slug. Each day item
 * holds the full list of events and filters it itself, so switching on another day empties the
 * container and builds it anew. The fill runs at start as well as on toggling, which is also how a
 * day without concerts gets removed without having to be selected.
 */
#include "lobby/ConcertDayItem.h"

#include "lobby/ClearItems.h"
#include "lobby/ConcertEventItem.h"
#include "lobby/ListContainers.h"
#include "lobby/ReferenceManagerMenu.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

using namespace Expo::Platform;

void ConcertDayItem::OnEnable() {
    if (ReferenceManagerMenu* hub = ReferenceManagerMenu::Instance()) {
        // OnDisable leaves this subscription in place, and Listen skips a second one on
        // re-enabling.
        Events::ClearItems::Listen(hub->ConcertEventsClearItems, m_clear, [this] { ClearItems(); });
    }
    if (UI::Toggle* t = _toggle.get()) {
        m_toggleSubscription = t->onValueChanged.Subscribe([this](bool on) {
            if (on) {
                FillConcerts();
            }
        });
    }
}

void ConcertDayItem::OnDisable() {
    m_toggleSubscription.Reset();
}

void ConcertDayItem::Start() {
    if (dayText) {
        dayText->SetText(eventDay.title);
    }
    UI::Toggle* t = _toggle.get();
    if (t != nullptr) {
        t->SetGroup(toggleGroup.get());
    }
    FillConcerts();
    if (activate && t != nullptr) {
        t->SetIsOn(true);
        if (t->isOn()) {
            FillConcerts();
        }
        FillConcerts();
    }
}

void ConcertDayItem::ClearItems() {
    if (ReferenceManagerMenu* hub = ReferenceManagerMenu::Instance()) {
        RemoveAllChildren(hub->convertEventParent.get());
    }
}

void ConcertDayItem::FillConcerts() {
    ReferenceManagerMenu* hub = ReferenceManagerMenu::Instance();
    if (hub == nullptr) {
        return;
    }
    ClearItems();
    bool any = false;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].day != eventDay.slug) {
            continue;
        }
        any = true;
        auto* item = AddItem<ConcertEventItem>(hub->concertEventItem, hub->convertEventParent.get());
        if (item == nullptr) {
            // A failed creation ends the fill, but any is already set, so the day itself is kept.
            break;
        }
        item->gameObject().SetName(events[i].title);
        item->toggleGroup = hub->convertEventParentToggleGroup;
        item->concertEvent = events[i];
        // If the second day's concerts are at indices 3 and 4, none of them is activated.
        item->activate = i == 0;  // only the first concert of the whole answer
    }
    if (!any) {
        Destroy(gameObject());
    }
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
