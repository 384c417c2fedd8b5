// Where the reminder pushes read the exhibition backend's state: the reminders
// recorded for users with a device token, and each seminar's start from the same
// seed the backend serves. Read-only; it shares the backend's database connection.
#pragma once

#include <cstdint>

#include "common/user_store.h"
#include "exhibition/settings.h"
#include "push/reminder_pusher.h"

namespace Expo::Services::Push {

// `users` must outlive the source. `now` fixes the schedule's first day as the backend does.
ReminderSource MakeExhibitionReminderSource(UserStore& users, const Exhibition::ExhibitionSettings& settings,
                                            std::int64_t now);

// Unix seconds of "2025-03-14T04:00:00.000000Z"-style times; nothing for other text.
std::optional<std::int64_t> ParseIsoTime(const std::string& text);

}  // namespace Expo::Services::Push
