/*
 * Turns a press of the share button into one form post that names the present stall.
 * ShareContactInformation checks that there is a stall and passes ContactShareRequest two
 * callbacks; the request reads the slug again, posts it, and keeps the answer in
 * contactShareApiInfo. The callbacks carry the outcome back to the status line.
 */
#include "stalls/ContactShare.h"

#include <utility>

#include "app/AllUrls.h"
#include "platform/engine/guard.h"
#include "platform/log.h"
#include "stalls/CorridorSceneReferenceManager.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Contact_Share_API {

using namespace Expo::Platform;
using Core::BackendRequest;
using Core::Callback;
using Exhibitor_Gallery::CorridorSceneReferenceManager;

void GetContactShareApiResponse::ContactShareRequest(Callback onSuccessCallback, Callback onFailCallback) {
    auto* corridor = CorridorSceneReferenceManager::instance();
    // Only the stall the visitor stands at: never the last one left behind, never none.
    const std::string slug = corridor != nullptr ? corridor->PresentStallSlug() : std::string();
    if (slug.empty()) {
        if (onFailCallback) {
            onFailCallback();
        }
        return;
    }
    if (!contactShareApiInfo) {
        contactShareApiInfo = GetComponent<ContactShareApiInfo>();
    }
    StartCoroutine(Core::RunBackendCall<ContactShareApiResponse>({
        .request = BackendRequest::Post(Core::AllUrls::ContactExchangeUrl)
                       .UserToken()
                       .XRequestedWith()
                       .Form({{"exhibitor", slug}}),
        .store =
            [this](ContactShareApiResponse r) {
                // The info component is optional: without one the answer's content is dropped,
                // while the callbacks are passed on separately and do not depend on it.
                if (contactShareApiInfo) {
                    contactShareApiInfo->contactShareApiResponse = std::move(r);
                }
            },
        .callbacks = Core::Callbacks::PerCall(std::move(onSuccessCallback), std::move(onFailCallback)),
    }));
}

void ContactShareApiManager::ShareContactInformation() {
    if (!getContactShareApiResponse) {
        getContactShareApiResponse = GetComponent<GetContactShareApiResponse>();
    }
    auto* corridor = CorridorSceneReferenceManager::instance();
    // Tested here although the request tests the slug too: the request reports an empty slug
    // through onFailCallback, which would show kFailedText instead of kNoStallText.
    if (getContactShareApiResponse == nullptr || corridor == nullptr ||
        corridor->PresentStallSlug().empty()) {
        ShowStatus(kNoStallText);
        return;
    }
    // The answer comes later and both lambdas use this, hence the WhileAlive wrap around each.
    getContactShareApiResponse->ContactShareRequest(WhileAlive(*this, [this] { ProcessSucceed(); }),
                                                    WhileAlive(*this, [this] { ProcessFailed(); }));
}

void ContactShareApiManager::ProcessSucceed() {
    Log::Info("Process Succeed");
    ShowStatus(kSharedText);
}

void ContactShareApiManager::ProcessFailed() {
    Log::Info("Process failed");
    ShowStatus(kFailedText);
}

void ContactShareApiManager::ShowStatus(const std::string& text) {
    // The status text is optional; without it the outcome appears in the log alone.
    if (contactShareStatus) {
        contactShareStatus->SetText(text);
    }
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Contact_Share_API
