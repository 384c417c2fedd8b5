// The schedule answer of "/api/events": events of one kind with the exhibition's
// days and halls. Dates and times are display text only; nothing here parses them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/json.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

struct Topic {
    std::string title;
    std::string slug;
};
EXPO_RECORD(Topic, title, slug)

struct Speaker {
    std::string name;
    std::string slug;
    std::string image;
    std::string designation;
    std::string organization;
    std::string country;
    std::string short_bio;
    std::string bio;
};
EXPO_RECORD(Speaker, name, slug, image, designation, organization, country, short_bio, bio)

struct DigitalEvent {
    std::string title;
    std::string slug;
    std::string thumb;
    std::string image;
    std::string short_content;
    std::string start_time;
    std::string end_time;
    std::string type;
    std::string day;
    std::string room;
    std::string recorded_video;
    std::string live_video;
    std::vector<Topic> topics;
    std::vector<Speaker> speakers;
};
EXPO_RECORD(DigitalEvent, title, slug, thumb, image, short_content, start_time, end_time, type, day, room,
            recorded_video, live_video, topics, speakers)

struct EventDay {
    std::string title;
    std::string slug;
    std::string date;
};
EXPO_RECORD(EventDay, title, slug, date)

struct EventRoom {
    std::string title;
    std::string slug;
};
EXPO_RECORD(EventRoom, title, slug)

struct EventsResponseData {
    std::vector<DigitalEvent> events;
    std::vector<EventDay> eventDays;
    std::vector<EventRoom> eventRooms;
};
EXPO_RECORD(EventsResponseData, events, eventDays, eventRooms)

struct EventsResponse {
    std::int32_t statusCode = 0;
    Expo::Platform::Json::Untyped message;
    EventsResponseData data;
};
EXPO_RECORD(EventsResponse, statusCode, message, data)

enum class VideoStatus { Live, Recorded, Upcoming };

// Live when a live stream is set, else recorded when a recording is, else upcoming.
inline VideoStatus GetVideoStatus(const DigitalEvent& e) {
    if (!e.live_video.empty()) {
        return VideoStatus::Live;
    }
    return e.recorded_video.empty() ? VideoStatus::Upcoming : VideoStatus::Recorded;
}

// The link handed to the live-streaming scene: the live stream, else the recording (may be empty).
inline const std::string& GetVideoLink(const DigitalEvent& e) {
    return e.live_video.empty() ? e.recorded_video : e.live_video;
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
