// Times of the chat window: message dates as the backend writes them, local
// midnight and the hour-and-minute text of a time tag.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace Expo::Chat {

using ChatClock = std::chrono::system_clock;
using ChatTimePoint = ChatClock::time_point;

// "YYYY-MM-DD", then optionally 'T' or ' ' and "HH:MM[:SS[.fraction]]", then optionally
// "Z" or "+HH:MM" / "-HH:MM" (a time without a zone is local time). None for anything else,
// including out-of-range fields.
std::optional<ChatTimePoint> ParseDateTime(std::string_view text);
ChatTimePoint LocalMidnight(ChatTimePoint t);  // 00:00:00 local time of t's day.
std::string HourMinute(ChatTimePoint t);       // Local "HH:MM", two digits each.

}  // namespace Expo::Chat
