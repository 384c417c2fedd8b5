/*
 * Runs the lobby's schedule loading: Start looks up the lists and asks for a service token, and
 * the token's arrival triggers the webinar request. Each request goes through GetEventsResponse,
 * which stores the answer, and the success handler here then tells the matching list to build
 * itself. A counter spans the token and webinar steps so that callers can see a webinar answer is
 * still due. The failures end in the no-data view.
 */
#include "lobby/EventsManager.h"

#include "account/GetJwtToken.h"
#include "account/JwtTokenData.h"
#include "app/BackendRequest.h"
#include "lobby/GetEventsResponse.h"
#include "lobby/ListContainers.h"
#include "lobby/LoadConcertInfo.h"
#include "lobby/LoadLiveWebinarsInfo.h"
#include "lobby/LoadSpecialEventInfo.h"
#include "lobby/LoadWebinarInfo.h"
#include "lobby/ReferenceManagerMenu.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

using namespace Expo::Platform;
using Zelvo::Assets::Project::Scripts::Auth_Scene::JwtTokenData;

void EventsManager::Start() {
    _getEventsResponse = GetComponent<GetEventsResponse>();
    // The lists sit on panels that may be closed, so inactive objects count.
    _loadWebinarInfo = FindObjectOfType<LoadWebinarInfo>(true);
    _loadSpecialEventInfo = FindObjectOfType<LoadSpecialEventInfo>(true);
    _loadLiveWebinarsInfo = FindObjectOfType<LoadLiveWebinarsInfo>(true);
    _loadConcertInfo = FindObjectOfType<LoadConcertInfo>(true);

    JwtTokenData* holder = JwtTokenData::Instance();
    // With no token source nothing is requested and the count stays at zero, so WebinarsPending()
    // does not block a later try.
    if (holder == nullptr || !holder->_getJwtToken) {
        OnFail();
        return;
    }
    // Raised before GetToken is called: if the answer came within the call, a later increment
    // would leave the count at one with nothing to lower it.
    ++m_webinarsPending;
    holder->_getJwtToken->GetToken(WhileAlive(*this,
                                              [this] {
                                                  // The token step is closed before the webinar step
                                                  // opens. The count goes 1, 0, 1 inside this one
                                                  // callback and drops to 0 with the webinar answer.
                                                  WebinarsDone();
                                                  GetAllData();
                                              }),
                                   WhileAlive(*this, [this] {
                                       WebinarsDone();
                                       OnFail();
                                   }));
}

void EventsManager::OnDisable() {
    // Requests of an inactive object stop without answering.
    m_webinarsPending = 0;
}

// The check keeps the count from going below zero if an answer arrives after OnDisable has reset
// it. At -1, the next request would raise it only to 0 and WebinarsPending() would miss it.
void EventsManager::WebinarsDone() {
    if (m_webinarsPending > 0) {
        --m_webinarsPending;
    }
}

void EventsManager::GetAllData() {
    GetWebinarEventData();
}

void EventsManager::GetWebinarEventData() {
    // The count is raised only when a request is really made, since otherwise no callback would
    // lower it.
    if (GetEventsResponse* r = _getEventsResponse.get()) {
        ++m_webinarsPending;
        r->GetWebinarEventData(WhileAlive(*this,
                                          [this] {
                                              WebinarsDone();
                                              GotWebinarData();
                                          }),
                               WhileAlive(*this, [this] {
                                   WebinarsDone();
                                   OnFail();
                               }));
    }
}

// This and the two requests after it leave m_webinarsPending alone, which covers the webinar list
// only.
void EventsManager::GetSpecialEventData() {
    if (GetEventsResponse* r = _getEventsResponse.get()) {
        r->GetSpecialEventData(WhileAlive(*this, [this] { GotSpecialEventsData(); }),
                               WhileAlive(*this, [this] { OnFail(); }));
    }
}

void EventsManager::GetLiveWebinarEventData() {
    if (GetEventsResponse* r = _getEventsResponse.get()) {
        r->GetLiveWebinarEventData(WhileAlive(*this, [this] { GotLiveWebinarData(); }),
                                   WhileAlive(*this, [this] { OnFail(); }));
    }
}

void EventsManager::GetConcertEventData() {
    if (GetEventsResponse* r = _getEventsResponse.get()) {
        r->GetConcertEventData(WhileAlive(*this, [this] { GotConcertData(); }),
                               WhileAlive(*this, [this] { OnFail(); }));
    }
}

// Runs after the answer is stored in EventsInfoHolder. A scene without this list skips the
// rebuild, and the stored answer stays available.
void EventsManager::GotWebinarData() {
    if (LoadWebinarInfo* l = _loadWebinarInfo.get()) {
        l->InstantiateDays();
    }
}

void EventsManager::GotSpecialEventsData() {
    if (LoadSpecialEventInfo* l = _loadSpecialEventInfo.get()) {
        l->InstantiateEvents();
    }
}

void EventsManager::GotLiveWebinarData() {
    if (LoadLiveWebinarsInfo* l = _loadLiveWebinarsInfo.get()) {
        l->InstantiateLiveEvents();
    }
}

void EventsManager::GotConcertData() {
    if (LoadConcertInfo* l = _loadConcertInfo.get()) {
        l->InstantiateConcertDays();
    }
}

void EventsManager::OnFail() {
    if (ReferenceManagerMenu* hub = ReferenceManagerMenu::Instance()) {
        hub->ShowNoData();
    }
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
