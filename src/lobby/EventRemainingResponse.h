// The answer of "/api/upcoming-event": the next event of one kind and how many
// whole seconds remain until it starts.
#pragma once

#include <cstdint>
#include <string>

#include "platform/json.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

struct EventRemainingResponseData {
    std::string title;
    std::string slug;
    std::string start_time;
    std::string end_time;
    std::string type;
    std::string day;
    std::string room;
    std::int32_t seconds_remaining = 0;
    Expo::Platform::Json::Untyped recorded_video;
    Expo::Platform::Json::Untyped live_video;
};
EXPO_RECORD(EventRemainingResponseData, title, slug, start_time, end_time, type, day, room, seconds_remaining,
            recorded_video, live_video)

struct EventRemainingResponse {
    std::int32_t statusCode = 0;
    Expo::Platform::Json::Untyped message;
    EventRemainingResponseData data;
};
EXPO_RECORD(EventRemainingResponse, statusCode, message, data)

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
