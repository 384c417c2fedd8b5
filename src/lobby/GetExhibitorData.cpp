/*
 * Fetches the exhibitor list for either the lobby or the world, showing the loading indicator of
 * whichever is present. The parsed answer is put into ExhibitorInfoHolder before the success
 * callback runs, so the callback can read it there.
 */
#include "lobby/GetExhibitorData.h"

#include "app/AllUrls.h"
#include "lobby/ExhibitorInfoHolder.h"
#include "lobby/ReferenceManagerMenu.h"
#include "platform/log.h"
#include "world/MultiplayerReferenceManager.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

using namespace Expo::Platform;
using Core::BackendReply;

void GetExhibitorData::GetExhibitorDataFromAPI(Core::Callback onSuccess, Core::Callback onFail) {
    _onSuccess = std::move(onSuccess);
    _onFail = std::move(onFail);
    GetExhibitors();
}

void GetExhibitorData::GetExhibitors() {
    StartCoroutine(GetExhibitorDataCo());
}

Task GetExhibitorData::GetExhibitorDataCo() {
    // The indicator shown is the one hidden again, even if the hub changes meanwhile.
    Ref<ReferenceManagerMenu> hub = ReferenceManagerMenu::Instance();
    // Filled only when there is no lobby hub, so one request shows at most one of the two
    // indicators.
    Ref<UI::UIView> worldLoading;  // the world hub's, where no lobby is live
    if (hub) {
        hub->ShowLoading();
    } else if (auto* world = Multiplayer::MultiplayerReferenceManager::Instance()) {
        worldLoading = world->loadingCircle;
    }
    if (worldLoading) {
        worldLoading->Show();
    }
    AwaitCallback<BackendReply> sending =
        Core::SendBackendRequest(Core::BackendRequest::Get(Core::AllUrls::ExhibitorDataUrl).ServiceToken());
    const BackendReply reply = co_await sending;
    // The indicator is hidden before the reply is examined, so every exit below leaves it closed.
    if (hub) {
        hub->HideLoading();
    }
    if (worldLoading) {
        worldLoading->Hide();
    }
    // Looks up the current hub instead of using the one from before the wait, so the message
    // appears in the lobby that is live now.
    auto fail = [this] {
        if (_onFail) {
            _onFail();
        }
        if (ReferenceManagerMenu* live = ReferenceManagerMenu::Instance()) {
            live->ShowNoData();
        }
    };
    if (reply.TransportFailed()) {
        Log::Warning("Exhibitor list request failed: " + reply.ErrorText());
        fail();
        co_return;
    }
    ExhibitorResponse response;
    if (!reply.ParseInto(response)) {
        Log::Warning("Exhibitor list answer is not valid JSON");
        fail();
        co_return;
    }
    // Taken before the move below, which hands the response over to the holder.
    const bool ok = response.statusCode == Core::kStatusSuccess;
    if (ExhibitorInfoHolder* holder = ExhibitorInfoHolder::Instance()) {
        holder->exhibitorResponse = std::move(response);
    }
    if (!ok) {
        fail();
        co_return;
    }
    // The members are read at answer time and not cleared. If a second call replaces them while
    // the first is waiting, both answers run the second pair.
    if (_onSuccess) {
        _onSuccess();
    }
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
