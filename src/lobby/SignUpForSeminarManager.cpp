/*
 * Sends the collected seminar slugs and reads back the recorded reminders. Active rows register
 * here, and their tick boxes edit wishListForSignUp directly. A completed send starts a read-back,
 * whose answer is kept in getWishListResponse and matched by slug against the registered rows.
 * Rows that start later are matched against the same kept answer, so either the rows or the answer
 * may come first.
 */
#include "lobby/SignUpForSeminarManager.h"

#include <algorithm>

#include "app/AllUrls.h"
#include "app/BackendRequest.h"
#include "app/UserInfo.h"
#include "lobby/ReferenceManagerMenu.h"
#include "lobby/SeminarItemScript.h"
#include "platform/log.h"

namespace Zelvo::Project::Scripts {

using namespace Expo::Platform;
using Core::BackendReply;
using Core::BackendRequest;
using Menu_Scene::Events::ReferenceManagerMenu;
using Menu_Scene::Events::SetInteractable;

namespace {
ReferenceManagerMenu* Hub() {
    return ReferenceManagerMenu::Instance();
}
}  // namespace

// Removing the item first means that registering twice leaves one reference. The same pass drops
// references to items that are gone.
void SignUpForSeminarManager::Register(SeminarItemScript& item) {
    Unregister(item);
    seminarItemScripts.emplace_back(&item);
}

void SignUpForSeminarManager::Unregister(SeminarItemScript& item) {
    std::erase_if(seminarItemScripts,
                  [&](const Ref<SeminarItemScript>& r) { return !r || r.get() == &item; });
}

void SignUpForSeminarManager::OnDisable() {
    if (ReferenceManagerMenu* hub = Hub()) {
        hub->HideLoading();
    }
    // A send stopped here never reaches its own HideLoading, which is why the indicator is hidden
    // above.
    StopAllCoroutines();
}

void SignUpForSeminarManager::SetCheckboxStatus() {
    for (const Datum& datum : getWishListResponse.data) {
        // Ticking raises the item's listener, which may change the registry: walk a copy.
        const std::vector<Ref<SeminarItemScript>> items = seminarItemScripts;
        for (const Ref<SeminarItemScript>& ref : items) {
            SeminarItemScript* item = ref.get();
            // The copied list can hold items that disappeared during the walk, hence the null
            // test. The walk goes on after a match, so every row with the same slug is locked.
            if (item == nullptr || item->seminarEvent.slug != datum.slug) {
                continue;
            }
            item->Lock();
        }
    }
}

void SignUpForSeminarManager::GetSeminarWishList() {
    const Auth_Scene::UserInfo* user = Auth_Scene::UserInfo::Instance();
    if (user == nullptr || user->loginInfo.authToken.empty()) {
        Log::Info("No access token");
        return;
    }
    StartCoroutine(GetSeminarWishListCo());
}

Task SignUpForSeminarManager::GetSeminarWishListCo() {
    const BackendRequest request =
        BackendRequest::Get(Core::AllUrls::GetReminderUrl).UserToken().XRequestedWith();
    AwaitCallback<BackendReply> sending = Core::SendBackendRequest(request);
    const BackendReply reply = co_await sending;
    GetWishListResponse response;
    const bool failed = reply.TransportFailed();
    // A transport failure skips the parsing, and the flag then selects which error text is logged.
    if (failed || !reply.ParseInto(response)) {
        Log::Warning("upload failed for error. " +
                     (failed ? reply.ErrorText() : std::string("invalid JSON")));
        if (ReferenceManagerMenu* hub = Hub()) {
            SetInteractable(hub->remindMeSeminarButton, false);
            hub->ShowNoData();
        }
        co_return;
    }
    // Replaced after a successful parse only, so a failed read leaves the previous answer in use.
    getWishListResponse = std::move(response);
    SetCheckboxStatus();
    if (ReferenceManagerMenu* hub = Hub()) {
        SetInteractable(hub->remindMeSeminarButton, true);
    }
}

void SignUpForSeminarManager::SignUpButtonClicked() {
    StartCoroutine(SignUpCo());
}

Task SignUpForSeminarManager::SignUpCo() {
    if (ReferenceManagerMenu* hub = Hub()) {
        hub->ShowLoading();
    }
    // The list is serialised before the wait, so ticks made while the request runs are not part of
    // it. The text is logged before it is moved into the request.
    std::string body = Json::ToJson(wishListForSignUp);
    Log::Info(body);
    const BackendRequest request = BackendRequest::Post(Core::AllUrls::SetReminderUrl)
                                       .UserToken()
                                       .XRequestedWith()
                                       .JsonContentType()
                                       .RawJson(std::move(body));
    AwaitCallback<BackendReply> sending = Core::SendBackendRequest(request);
    const BackendReply reply = co_await sending;
    // Looked up again after the wait, since the lobby may have gone in the meantime.
    ReferenceManagerMenu* hub = Hub();
    if (reply.TransportFailed()) {
        Log::Warning("upload failed for error. " + reply.ErrorText());
        if (hub != nullptr) {
            hub->HideLoading();
            hub->ShowNoData();
        }
        co_return;
    }
    Log::Info("Upload Complete");
    if (hub != nullptr) {
        hub->HideLoading();
        if (hub->reminderPopup) {
            hub->reminderPopup->Show();
        }
    }
    // The read-back is what locks the newly recorded rows. The list to send is not emptied, so
    // another send repeats these slugs along with new ones.
    GetSeminarWishList();
}

}  // namespace Zelvo::Project::Scripts
