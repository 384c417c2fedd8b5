// The item templates of the lobby's lists, shared by the "Menu Scene" builder and
// whatever else shows the same lists. Each item is a toggle (or a button) on its
// root, so a tap on the item's name reaches it.
#pragma once

#include "platform/engine.h"

namespace Expo::Scenes::MenuTemplates {

Platform::Template SpecialEventTemplate();    // SpecialEventItem: Title, Day, Time, Picture, Status.
Platform::Template DayTemplate();             // WebinarDayItem: DayName and its Halls container.
Platform::Template HallTemplate();            // HallItem: HallName.
Platform::Template SeminarTemplate();         // SeminarItemScript: Title, Time, Speaker; dims as a whole.
Platform::Template LiveEventTemplate();       // LiveEventItem: Name, Topic, Speaker.
Platform::Template SpeakerTemplate();         // LiveWebinarSpeakerItem: Designation, Thumb.
Platform::Template ConcertDayTemplate();      // ConcertDayItem: Day.
Platform::Template ConcertEventTemplate();    // ConcertEventItem: Title, Time, Picture, Status.
Platform::Template DirectoryEntryTemplate();  // SearchItem (a button): CompanyName, Info.
Platform::Template ReminderTemplate();        // NotificationItem: Message.

}  // namespace Expo::Scenes::MenuTemplates
