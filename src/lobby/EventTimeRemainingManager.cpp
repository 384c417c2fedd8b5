/*
 * Drives a chain from service token to two server requests to two display lines. The success
 * callbacks carry no values: the request component on the same object puts each answer into
 * EventTimeRemainingInfo, and the handlers here read it from there. The answer therefore has to be
 * stored before its success callback runs. Callbacks are wrapped in WhileAlive because they
 * capture this.
 */
#include "lobby/EventTimeRemainingManager.h"

#include "account/JwtTokenData.h"
#include "lobby/EventRemainingTimeUi.h"
#include "lobby/EventTimeRemainingInfo.h"
#include "lobby/GetRemainingTime.h"
#include "lobby/ListContainers.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

using Expo::Platform::WhileAlive;
using Zelvo::Assets::Project::Scripts::Auth_Scene::JwtTokenData;

// Both references are taken before the token is requested, because the token callback goes
// straight on to use _getRemainingTime.
void EventTimeRemainingManager::Start() {
    _getRemainingTime = GetComponent<GetRemainingTime>();
    eventTimeRemainingInfo = GetComponent<EventTimeRemainingInfo>();
    StartGettingRemainingTime();
}

void EventTimeRemainingManager::StartGettingRemainingTime() {
    JwtTokenData::ReuseOrFetch(WhileAlive(*this, [this] { GotJwtToken(); }),
                               WhileAlive(*this, [this] { Failed(); }));
}

void EventTimeRemainingManager::GotJwtToken() {
    GetEventTimesRemainingData();
}

void EventTimeRemainingManager::Failed() {
    if (EventRemainingTimeUi* ui = eventRemainingTimeUi.get()) {
        ui->ClearWebinarField();
        ui->ClearConcertField();
    }
}

void EventTimeRemainingManager::GetEventTimesRemainingData() {
    GetRemainingTime* request = _getRemainingTime.get();
    // Without the request component no answer can come, so both lines are emptied as for a missing
    // token.
    if (request == nullptr) {
        Failed();
        return;
    }
    // Neither request waits for the other, and each pair of callbacks touches one line, so the
    // answers may arrive in either order.
    request->GetConcertTimeRemainingData(WhileAlive(*this, [this] { GotConcerRemainingTime(); }),
                                         WhileAlive(*this, [this] { FailedToGetConcertRemainingTime(); }));
    request->GetWebinarsTimeRemainingData(WhileAlive(*this, [this] { GotWebinarRemainingTime(); }),
                                          WhileAlive(*this, [this] { FailedToGetWebinarRemainingTime(); }));
}

void EventTimeRemainingManager::GotWebinarRemainingTime() {
    EventRemainingTimeUi* ui = eventRemainingTimeUi.get();
    if (ui != nullptr && eventTimeRemainingInfo) {
        // A float holds whole seconds exactly up to 16,777,216, about 194 days; beyond that the
        // value may be rounded.
        ui->StartWebinarCountdown(
            static_cast<float>(eventTimeRemainingInfo->webinarsRemainingResponse.data.seconds_remaining));
    }
}

void EventTimeRemainingManager::FailedToGetWebinarRemainingTime() {
    if (EventRemainingTimeUi* ui = eventRemainingTimeUi.get()) {
        ui->ClearWebinarField();
    }
}

void EventTimeRemainingManager::GotConcerRemainingTime() {
    EventRemainingTimeUi* ui = eventRemainingTimeUi.get();
    if (ui != nullptr && eventTimeRemainingInfo) {
        ui->StartConcertCountdown(
            static_cast<float>(eventTimeRemainingInfo->concertRemainingResponse.data.seconds_remaining));
    }
}

void EventTimeRemainingManager::FailedToGetConcertRemainingTime() {
    if (EventRemainingTimeUi* ui = eventRemainingTimeUi.get()) {
        ui->ClearConcertField();
    }
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
