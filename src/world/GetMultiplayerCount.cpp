/*
 * Reads and changes the visitor count through one backend address: a POST with an empty form asks
 * for it, one with a "value" field changes it. Both put the parsed answer into the
 * MultiplayerCounterInfo of the same object. Reading runs as a coroutine with callbacks, while
 * changing goes straight to Http::Send and reports only to the log.
 */
#include "world/GetMultiplayerCount.h"

#include <string>

#include "app/AllUrls.h"
#include "platform/log.h"
#include "world/MultiplayerCounterInfo.h"

namespace Zelvo::Project::Scripts::MultiplayerCounter {

using namespace Expo::Platform;

// Caches the component at first use; while none is found, each call looks again and returns null.
MultiplayerCounterInfo* GetMultiplayerCount::Info() {
    if (!m_info) {
        m_info = GetComponent<MultiplayerCounterInfo>();
    }
    return m_info.get();
}

void GetMultiplayerCount::GetCount(Core::Callback onSuccess, Core::Callback onFail) {
    StartCoroutine(CountCo(std::move(onSuccess), std::move(onFail)));
}

void GetMultiplayerCount::ChangeCount() {
    // The holder is resolved now, while the component still exists, because the answer may come
    // later than that.
    SendChangeRequest(_value, Ref<MultiplayerCounterInfo>(Info()));
}

Task GetMultiplayerCount::CountCo(Core::Callback onSuccess, Core::Callback onFail) {
    return Core::RunBackendCall<MultiplayerCounterResponse>({
        .request =
            Core::BackendRequest::Post(Core::AllUrls::CCuCounterUrl).ServiceToken().XRequestedWith().Form({}),
        .store =
            [this](MultiplayerCounterResponse r) {
                if (MultiplayerCounterInfo* info = Info()) {
                    info->multiPlayerCounterResponse = std::move(r);
                }
            },
        .callbacks = Core::Callbacks::PerCall(std::move(onSuccess), std::move(onFail)),
    });
}

void GetMultiplayerCount::SendChangeRequest(int value, Ref<MultiplayerCounterInfo> info) {
    // Not a task of this component: a -1 sent as the world closes must still reach the
    // backend after the scene (and this component) is gone, or the count drifts.
    const std::string text = std::to_string(value);
    const HttpRequest request = Core::BackendRequest::Post(Core::AllUrls::CCuCounterUrl)
                                    .ServiceToken()
                                    .XRequestedWith()
                                    .Form({{"value", text}})
                                    .Build();
    // Captures only the Ref, not this, so the answer can arrive after the component is gone; the
    // holder is then empty and only the log line remains.
    Http::Send(request, [info](HttpResponse response) {
        MultiplayerCounterResponse record;
        const bool parsed = response.Ok() && Json::FromJson(response.body, record).Ok();
        // A failed request or unreadable body leaves the previous record in place, whereas a
        // parsed one is stored whatever its status code, which decides only the log text.
        if (parsed) {
            if (MultiplayerCounterInfo* holder = info.get()) {
                holder->multiPlayerCounterResponse = record;
            }
        }
        Log::Info(parsed && record.statusCode == Core::kStatusSuccess ? "Data Getting Process Success"
                                                                      : "Data Getting Process Failed");
    });
}

}  // namespace Zelvo::Project::Scripts::MultiplayerCounter
