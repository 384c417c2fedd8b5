// Visit analytics: one small JSON event per notable action at a stall, posted with the
// user's token and forgotten (the answer is only logged; nothing retries or queues).
// Lives in the world base scene; the hall's CorridorSceneReferenceManager feeds it.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/json.h"
#include "platform/log.h"

namespace Zelvo::Project::Scripts::Exhibitor_Gallery {

struct ExhibitorSlug {
    std::string exhibitor_slug;
};
EXPO_RECORD(ExhibitorSlug, exhibitor_slug)

struct StallAnalytics {
    std::string event_name;
    ExhibitorSlug data;
};
EXPO_RECORD(StallAnalytics, event_name, data)

struct EventSlug {
    std::string event_slug;
};
EXPO_RECORD(EventSlug, event_slug)

struct EventAnalytics {
    std::string event_name;
    EventSlug data;
};
EXPO_RECORD(EventAnalytics, event_name, data)

class AnalyticsManager : public Expo::Platform::Component {
public:
    StallAnalytics stallAnalytics;
    EventAnalytics eventAnalytics;
    std::string jsonData;  // the body of the last request

    void UpdateStallAnalytics();  // Sends stallAnalytics unless its slug is empty.
    void UpdateEventAnalytics();  // Sends eventAnalytics unless its slug is empty.

private:
    // Nothing without a slug; else the record becomes jsonData, is logged and posted.
    template <class Record>
    void Send(const Record& record, const std::string& slug) {
        if (slug.empty()) {
            return;
        }
        jsonData = Expo::Platform::Json::ToJson(record);
        Expo::Platform::Log::Info(jsonData);
        RequestToUpload();
    }
    void RequestToUpload();  // Posts jsonData as it is now.
};

}  // namespace Zelvo::Project::Scripts::Exhibitor_Gallery
