/*
 * Uploads stall and event analytics. Each update method gives Send its record and that record's
 * slug, while RequestToUpload posts the text held in jsonData, which must therefore be set first.
 * The post runs as a coroutine, so the caller does not wait for the answer.
 */
#include "stalls/AnalyticsManager.h"

#include "app/AllUrls.h"
#include "app/BackendRequest.h"
#include "platform/log.h"

namespace Zelvo::Project::Scripts::Exhibitor_Gallery {

using Core::BackendRequest;

void AnalyticsManager::UpdateStallAnalytics() {
    Send(stallAnalytics, stallAnalytics.data.exhibitor_slug);
}

void AnalyticsManager::UpdateEventAnalytics() {
    Send(eventAnalytics, eventAnalytics.data.event_slug);
}

void AnalyticsManager::RequestToUpload() {
    // The body is taken now, so a later event cannot change this one.
    StartCoroutine(Core::SendAndLog(BackendRequest::Post(Core::AllUrls::UpdateAnalyticsUrl)
                                        .UserToken()
                                        .XRequestedWith()
                                        .JsonContentType()
                                        .RawJson(jsonData)));
}

}  // namespace Zelvo::Project::Scripts::Exhibitor_Gallery
