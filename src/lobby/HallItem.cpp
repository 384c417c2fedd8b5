/*
 * Fills the one webinar list that the halls share through ReferenceManagerMenu, so the list shows
 * the hall that filled it last. A fill runs at Start and again when the toggle turns on: it takes
 * the webinar answer held by EventsInfoHolder and copies the matching events into new items.
 * daySlug and hallData must be set before Start, because the first fill compares against them.
 */
#include "lobby/HallItem.h"

#include "lobby/ClearItems.h"
#include "lobby/EventsInfoHolder.h"
#include "lobby/ListContainers.h"
#include "lobby/ReferenceManagerMenu.h"
#include "lobby/SeminarItemScript.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

using Zelvo::Project::Scripts::SeminarItemScript;

void HallItem::OnEnable() {
    if (ReferenceManagerMenu* hub = ReferenceManagerMenu::Instance()) {
        Events::ClearItems::Listen(hub->SeminarEventsClearItems, m_clear, [this] { ClearItems(); });
    }
    if (Expo::Platform::UI::Toggle* t = _toggle.get()) {
        m_toggleSubscription = t->onValueChanged.Subscribe([this](bool on) {
            if (on) {
                FillSeminars();
            }
        });
    }
}

void HallItem::OnDisable() {
    m_toggleSubscription.Reset();
}

void HallItem::Start() {
    eventsInfoHolder = EventsInfoHolder::Instance();
    if (Expo::Platform::UI::Toggle* t = _toggle.get()) {
        t->SetGroup(toggleGroup.get());
    }
    if (hallNameText) {
        hallNameText->SetText(hallData.title);
    }
    FillSeminars();
}

void HallItem::ClearItems() {
    if (ReferenceManagerMenu* hub = ReferenceManagerMenu::Instance()) {
        RemoveAllChildren(hub->webinarParent.get());
    }
}

void HallItem::FillSeminars() {
    ReferenceManagerMenu* hub = ReferenceManagerMenu::Instance();
    EventsInfoHolder* holder = eventsInfoHolder.get();
    if (hub == nullptr || holder == nullptr) {
        return;
    }
    ClearItems();
    bool any = false;
    for (const DigitalEvent& e : holder->webinarResponse.data.events) {
        // Both slugs must match: for day "d1" and hall "a", an event of "d1" in room "b" is
        // skipped.
        if (e.day != daySlug || e.room != hallData.slug) {
            continue;
        }
        // Set before AddItem, so a match whose item could not be made still keeps the hall from
        // removing itself.
        any = true;
        if (auto* item = AddItem<SeminarItemScript>(hub->webinarTemplate, hub->webinarParent.get())) {
            item->gameObject().SetName(e.title);
            item->seminarEvent = e;
        }
    }
    if (!any) {
        if (Expo::Platform::UI::Toggle* t = _toggle.get()) {
            t->SetIsOn(false);
        }
        Expo::Platform::Destroy(gameObject());
    }
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
