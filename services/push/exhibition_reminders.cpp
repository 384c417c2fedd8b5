/*
 * Joins reminder rows from the user database with event data from the seed content, giving the
 * pusher a function that lists what is pending. Each call queries the database afresh, while the
 * content is built once and shared by the calls.
 */
#include "push/exhibition_reminders.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <ctime>
#include <memory>

#include "exhibition/content.h"

namespace Expo::Services::Push {

std::optional<std::int64_t> ParseIsoTime(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    // Six numbers are required. The trailing %c accepts whatever follows the seconds, such as
    // ".000000Z", so the count is 6 or 7 for usable text.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) < 6) {
        return std::nullopt;
    }
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) {
        return std::nullopt;
    }
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // timegm reads the fields as UTC whatever the local time zone is: "1970-01-02T00:00:10Z" gives
    // 86400 + 10 = 86410.
    return static_cast<std::int64_t>(timegm(&tm));
}

ReminderSource MakeExhibitionReminderSource(UserStore& users, const Exhibition::ExhibitionSettings& settings,
                                            std::int64_t now) {
    auto content = std::make_shared<Exhibition::ContentStore>(
        Exhibition::ContentDirectory(settings),
        Exhibition::StartOfDay(now, settings.scheduleUtcOffsetMinutes), settings.scheduleUtcOffsetMinutes);
    // The source holds the content through a shared pointer, so copies of it use the same store;
    // `users` is only referenced.
    return [&users, content] {
        struct Row {
            std::int64_t userId;
            std::string slug;
            std::string token;
        };
        std::vector<Row> rows;
        {
            Database& db = users.Db();
            auto lock = db.Lock();
            auto statement = db.Prepare(
                "SELECT r.user_id, r.event_slug, u.push_token FROM reminders r JOIN users u ON u.id = "
                "r.user_id "
                "WHERE u.push_token <> '' ORDER BY r.seq");
            while (statement.Step()) {
                rows.push_back({statement.Int(0), statement.Text(1), statement.Text(2)});
            }
        }
        std::vector<PendingReminder> out;
        for (Row& row : rows) {
            // A reminder whose event is not in the seed, or whose start time cannot be parsed, is
            // left out, and the others still go through.
            if (!content->HasEvent(row.slug)) {
                continue;
            }
            const nlohmann::ordered_json datum = content->ReminderDatum(row.slug, row.userId, "");
            std::optional<std::int64_t> start = ParseIsoTime(datum.value("start_time", std::string()));
            if (!start) {
                continue;
            }
            out.push_back({row.userId, std::move(row.slug), datum.value("title", std::string()), *start,
                           std::move(row.token)});
        }
        return out;
    };
}

}  // namespace Expo::Services::Push
