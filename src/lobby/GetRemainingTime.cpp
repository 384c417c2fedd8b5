/*
 * Asks one endpoint for the seconds left until a concert or a webinar, with a flag choosing both
 * the query and the field that receives the answer. The shared backend call does the sending and
 * reporting; this class supplies the request, the storing step and the callbacks.
 */
#include "lobby/GetRemainingTime.h"

#include "app/AllUrls.h"
#include "lobby/EventTimeRemainingInfo.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

using namespace Expo::Platform;

void GetRemainingTime::Start() {
    _eventTimeRemainingInfo = GetComponent<EventTimeRemainingInfo>();
}

// Looks the component up on demand, so a request made before Start has run still finds it.
EventTimeRemainingInfo* GetRemainingTime::Info() {
    if (!_eventTimeRemainingInfo) {
        _eventTimeRemainingInfo = GetComponent<EventTimeRemainingInfo>();
    }
    return _eventTimeRemainingInfo.get();
}

void GetRemainingTime::GetWebinarsTimeRemainingData(Core::Callback onSuccess, Core::Callback onFail) {
    StartCoroutine(RemainingCo(false, std::move(onSuccess), std::move(onFail)));
}

void GetRemainingTime::GetConcertTimeRemainingData(Core::Callback onSuccess, Core::Callback onFail) {
    StartCoroutine(RemainingCo(true, std::move(onSuccess), std::move(onFail)));
}

Task GetRemainingTime::RemainingCo(bool concert, Core::Callback onSuccess, Core::Callback onFail) {
    // The Task comes from RunBackendCall, so this function returns before the answer is in. The
    // storing lambda therefore captures concert by value, and the callbacks belong to this call,
    // which lets both kinds run side by side.
    return Core::RunBackendCall<EventRemainingResponse>({
        .request = Core::BackendRequest::Get(Core::AllUrls::EventTimeRemainingUrl)
                       .Query(concert ? "type=concert" : "type=webinars")
                       .ServiceToken(),
        .store =
            [this, concert](EventRemainingResponse r) {
                // Without the info component the answer is dropped.
                if (EventTimeRemainingInfo* info = Info()) {
                    (concert ? info->concertRemainingResponse : info->webinarsRemainingResponse) =
                        std::move(r);
                }
            },
        .callbacks = Core::Callbacks::PerCall(std::move(onSuccess), std::move(onFail)),
    });
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
