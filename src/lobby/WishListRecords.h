// Seminar reminders: the list of slugs sent to "/api/account/events/update" and the
// user's recorded reminders read from "/api/account/events".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/json.h"

namespace Zelvo::Project::Scripts {

// Holds slugs only; the fuller event records come back through GetWishListResponse.
struct WishListForSignUp {
    std::vector<std::string> events;  // slugs, in the order they were ticked
};
EXPO_RECORD(WishListForSignUp, events)

struct Pivot {
    // Ties one user to one event; both ids stay 0 until they are filled in.
    std::int32_t user_id = 0;
    std::int32_t event_id = 0;
    // Kept as untyped JSON, so this record does not settle on a format for the timestamps.
    Expo::Platform::Json::Untyped created_at;
    Expo::Platform::Json::Untyped updated_at;
};
EXPO_RECORD(Pivot, user_id, event_id, created_at, updated_at)

struct Datum {
    std::int32_t id = 0;
    std::string title;
    std::string short_content;
    std::string content;
    std::string slug;
    std::int32_t event_type_id = 0;
    std::int32_t event_day_id = 0;
    std::int32_t event_room_id = 0;
    std::string image;
    std::string thumb;
    std::string video_path;
    std::string live_video_path;
    std::int32_t status = 0;
    // Untyped as well: code that needs a real time has to interpret the value itself.
    Expo::Platform::Json::Untyped start_time;
    Expo::Platform::Json::Untyped end_time;
    Expo::Platform::Json::Untyped created_at;
    Expo::Platform::Json::Untyped updated_at;
    // Held by value, which is why Pivot has to be defined above Datum.
    Pivot pivot;
};
// Names the members a second time; keep this list in step with the struct when a field changes.
EXPO_RECORD(Datum, id, title, short_content, content, slug, event_type_id, event_day_id, event_room_id, image,
            thumb, video_path, live_video_path, status, start_time, end_time, created_at, updated_at, pivot)

struct GetWishListResponse {
    std::int32_t statusCode = 0;
    Expo::Platform::Json::Untyped message;
    // Empty by default, so check statusCode before reading an empty list as "no reminders".
    std::vector<Datum> data;
};
EXPO_RECORD(GetWishListResponse, statusCode, message, data)

}  // namespace Zelvo::Project::Scripts
