/*
 * Turns a schedule kind into a query, a button and a storage field, and runs one shared coroutine
 * for all kinds. The coroutine shows the loading view, waits for the reply, stores a parsed answer
 * in EventsInfoHolder and then reports through the callbacks of that call. Nothing is written to
 * the holder when the transport or the parsing fails, so an earlier answer of that kind survives.
 */
#include "lobby/GetEventsResponse.h"

#include "app/AllUrls.h"
#include "lobby/EventsInfoHolder.h"
#include "lobby/ReferenceManagerMenu.h"
#include "platform/log.h"
#include "platform/services.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

using namespace Expo::Platform;
using Core::BackendReply;
using Core::BackendRequest;

namespace {

// Gives an empty reference when no lobby hub exists, which can be the case once an answer arrives.
Ref<UI::Button> ButtonOf(GetEventsResponse::Kind kind) {
    ReferenceManagerMenu* hub = ReferenceManagerMenu::Instance();
    if (hub == nullptr) {
        return {};
    }
    switch (kind) {
        case GetEventsResponse::Kind::SpecialEvents:
            return hub->specialSeminarButton;
        case GetEventsResponse::Kind::Webinars:
            return hub->remindMeSeminarButton;
        case GetEventsResponse::Kind::LiveWebinars:
            return hub->attendButton;
        case GetEventsResponse::Kind::Concerts:
            return hub->listenButton;
    }
    return {};
}

// The result points into the holder and is valid only as long as the holder is. The caller
// dereferences it unchecked, so a new Kind needs a case here as well as in ButtonOf and QueryOf.
EventsResponse* FieldOf(EventsInfoHolder& holder, GetEventsResponse::Kind kind) {
    switch (kind) {
        case GetEventsResponse::Kind::SpecialEvents:
            return &holder.specialEventResponse;
        case GetEventsResponse::Kind::Webinars:
            return &holder.webinarResponse;
        case GetEventsResponse::Kind::LiveWebinars:
            return &holder.liveWebinarResponse;
        case GetEventsResponse::Kind::Concerts:
            return &holder.concertResponse;
    }
    return nullptr;
}

void Run(const Core::Callback& callback) {
    if (callback) {
        callback();
    }
}

}  // namespace

std::string_view GetEventsResponse::QueryOf(Kind kind) {
    switch (kind) {
        case Kind::SpecialEvents:
            return "type=special-events";
        case Kind::Webinars:
            return "type=webinars";
        // Live webinars are the webinar type with one more filter, not a type of their own.
        case Kind::LiveWebinars:
            return "type=webinars&live=yes";
        case Kind::Concerts:
            return "type=concert";
    }
    return {};
}

void GetEventsResponse::Start() {
    _eventsInfoHolder = EventsInfoHolder::Instance();
}

// Repeats the lookup while the reference is empty, so a request does not depend on Start having
// found the holder.
EventsInfoHolder* GetEventsResponse::Holder() {
    if (!_eventsInfoHolder) {
        _eventsInfoHolder = EventsInfoHolder::Instance();
    }
    return _eventsInfoHolder.get();
}

void GetEventsResponse::GetSpecialEventData(Core::Callback onSuccess, Core::Callback onFail) {
    Fetch(Kind::SpecialEvents, std::move(onSuccess), std::move(onFail));
}

void GetEventsResponse::GetWebinarEventData(Core::Callback onSuccess, Core::Callback onFail) {
    Fetch(Kind::Webinars, std::move(onSuccess), std::move(onFail));
}

void GetEventsResponse::GetLiveWebinarEventData(Core::Callback onSuccess, Core::Callback onFail) {
    Fetch(Kind::LiveWebinars, std::move(onSuccess), std::move(onFail));
}

void GetEventsResponse::GetConcertEventData(Core::Callback onSuccess, Core::Callback onFail) {
    Fetch(Kind::Concerts, std::move(onSuccess), std::move(onFail));
}

// Callbacks travel as coroutine parameters and not as members, so requests of different kinds can
// overlap without replacing each other's.
void GetEventsResponse::Fetch(Kind kind, Core::Callback onSuccess, Core::Callback onFail) {
    StartCoroutine(EventsRequestCo(kind, std::move(onSuccess), std::move(onFail)));
}

void GetEventsResponse::TakeMicrophonePermission() {
    Device& device = Services::TheDevice();
    if (!device.HasPermission(Permission::Microphone)) {
        // The visitor's choice is ignored here; nothing in this class waits for it.
        device.RequestPermission(Permission::Microphone, [](bool) {});
    }
}

Task GetEventsResponse::EventsRequestCo(Kind kind, Core::Callback onSuccess, Core::Callback onFail) {
    if (ReferenceManagerMenu* hub = ReferenceManagerMenu::Instance()) {
        hub->ShowLoading();
    }
    const BackendRequest request =
        BackendRequest::Get(Core::AllUrls::EventsDataUrl).Query(QueryOf(kind)).ServiceToken();
    AwaitCallback<BackendReply> sending = Core::SendBackendRequest(request);
    const BackendReply reply = co_await sending;
    // The hub is looked up afresh after the wait, since the lobby may have been closed or replaced
    // meanwhile.
    if (ReferenceManagerMenu* hub = ReferenceManagerMenu::Instance()) {
        hub->HideLoading();
    }
    // Placed ahead of the outcome checks because the failure paths below leave the coroutine
    // early.
    if (kind == Kind::Webinars) {
        Invoke(
            "TakeMicrophonePermission", [this] { TakeMicrophonePermission(); }, 1.0);
    }

    // Capturing by reference works because the lambda is used only inside this coroutine, whose
    // frame keeps kind and onFail alive across the wait.
    auto fail = [&] {
        Run(onFail);
        SetInteractable(ButtonOf(kind), false);
        if (ReferenceManagerMenu* hub = ReferenceManagerMenu::Instance()) {
            hub->ShowNoData();
        }
    };
    if (reply.TransportFailed()) {
        Log::Warning("Events request failed: " + reply.ErrorText());
        if (kind == Kind::SpecialEvents || kind == Kind::Webinars) {
            Core::FailureBookkeeping::ErrorMessageDetailWhenBodyEmpty(reply);
        }
        fail();
        co_return;
    }
    EventsResponse response;
    if (!reply.ParseInto(response)) {
        Log::Warning("Events answer is not valid JSON");
        fail();
        co_return;
    }
    // The status is read before the response is moved into the holder. An answer with a failure
    // status is stored too, and only then takes the failure path.
    const bool ok = response.statusCode == Core::kStatusSuccess;
    if (EventsInfoHolder* holder = Holder()) {
        *FieldOf(*holder, kind) = std::move(response);
    } else {
        Log::Warning("No events holder; the answer is dropped");
    }
    if (!ok) {
        fail();
        co_return;
    }
    // The callback comes first, so a list built in it is ready before its button can be pressed.
    Run(onSuccess);
    SetInteractable(ButtonOf(kind), true);
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
