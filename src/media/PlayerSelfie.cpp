/*
 * Drives the selfie pose of an avatar and passes its key moments to the local player's systems.
 * SelfiePose polls the animator's "selfie" flag and fires named events on that animator; the
 * subscription made in PlayerSelfie::Start turns each name into a method call. Showing and hiding
 * the phone goes through SendOrSet, which reaches SetMobile directly or by a network call. Taking
 * the picture and locking the mover go through the MultiplayerReferenceManager hub, and only for
 * an avatar that belongs to this player.
 */
#include "media/PlayerSelfie.h"

#include "media/SelfieHandler.h"
#include "world/MultiplayerReferenceManager.h"
#include "world/PlayerController.h"

namespace Zelvo::Project::Scripts::Multiplayer {

using namespace Expo::Platform;

void PlayerSelfie::Awake() {
    m_view = GetComponent<NetworkView>();
    if (NetworkView* view = m_view.get()) {
        // The handlers hold a Ref and test it before use, so a call that arrives after the
        // component is gone does nothing.
        Ref<PlayerSelfie> self(this);
        view->RegisterRpc(kShowCall, [self](const std::vector<Json::Value>&, const RealtimePlayer&) {
            if (self) {
                self->RPCShowMobile(0);  // the argument is not used
            }
        });
        view->RegisterRpc(kHideCall, [self](const std::vector<Json::Value>&, const RealtimePlayer&) {
            if (self) {
                self->RPCHideMobile(0);
            }
        });
    }
}

void PlayerSelfie::Start() {
    // The selfie animation calls these through its events.
    if (Animator* animator = gameObject().GetComponentInChildren<Animator>(true)) {
        m_events = animator->animationEvent.Subscribe([this](const std::string& name) {
            if (name == "ShowMobile") {
                ShowMobile();
            } else if (name == "HideMobile") {
                HideMobile();
            } else if (name == "TakeSelfie") {
                TakeSelfie();
            } else if (name == "StopUserInteraction") {
                StopUserInteraction();
            } else if (name == "StartUserInteraction") {
                StartUserInteraction();
            }
        });
    }
}

// An avatar without a network view counts as own, so the selfie also works outside a networked
// room.
bool PlayerSelfie::IsOwn() const {
    const NetworkView* view = m_view.get();
    return view == nullptr || view->IsMine();
}

// One event is shared by all avatars; listeners tell them apart by the PlayerSelfie argument.
OwnedEvent<PlayerSelfie, PlayerSelfie&, bool>& PlayerSelfie::mobileChanged() {
    static OwnedEvent<PlayerSelfie, PlayerSelfie&, bool> event;
    return event;
}

void PlayerSelfie::SetMobile(bool shown) {
    GameObject* phone = mobile.get();
    // A repeated show or hide stops here, so mobileChanged is raised only on a real change of the
    // prop.
    if (phone == nullptr || phone->activeSelf() == shown) {
        return;
    }
    phone->SetActive(shown);
    mobileChanged().Raise(*this, shown);
}

void PlayerSelfie::SendOrSet(const char* call, bool shown) {
    NetworkView* view = m_view.get();
    if (view == nullptr) {
        SetMobile(shown);
        return;
    }
    // Only the owner sends. It does not set its own prop here, but relies on RpcTarget::All
    // bringing the call back to its own handler as well.
    if (view->IsMine()) {
        view->RPC(call, RpcTarget::All, {Json::Value(view->viewID())});
    }
}

void PlayerSelfie::ShowMobile() {
    SendOrSet(kShowCall, true);
}

void PlayerSelfie::HideMobile() {
    SendOrSet(kHideCall, false);
}

void PlayerSelfie::RPCShowMobile(std::int32_t /*viewID*/) {
    SetMobile(true);
}

void PlayerSelfie::RPCHideMobile(std::int32_t /*viewID*/) {
    SetMobile(false);
}

void PlayerSelfie::TakeSelfie() {
    if (!IsOwn()) {
        return;
    }
    MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance();
    if (hub == nullptr) {
        return;
    }
    // The camera must be on the hub before Selfie() runs, because the handler reads it from there.
    hub->selfieCamera = selfieCamera;
    if (SelfieHandler* handler = hub->selfieHandler.get()) {
        handler->Selfie();
    }
}

void PlayerSelfie::SetUserBusy(bool busy) {
    if (!IsOwn()) {
        return;
    }
    const MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance();
    if (hub == nullptr) {
        return;
    }
    if (auto* controller = hub->playerController.get()) {
        controller->isUserBusy = busy;
    }
}

void PlayerSelfie::StopUserInteraction() {
    SetUserBusy(true);
}

void PlayerSelfie::StartUserInteraction() {
    SetUserBusy(false);
}

void SelfiePose::Update() {
    Animator* a = animator.get();
    // While a pose plays the flag is left untouched, so a request made in that time stays set and
    // starts another pose afterwards.
    if (a == nullptr || m_playing || !a->GetBool("selfie")) {
        return;
    }
    a->SetBool("selfie", false);
    m_playing = true;
    StartCoroutine(Play());
}

Task SelfiePose::Play() {
    if (Animator* a = animator.get()) {
        a->FireEvent("ShowMobile");
        a->FireEvent("StopUserInteraction");
    }
    Seconds take(takeAfter);
    co_await take;
    if (Animator* a = animator.get()) {
        a->FireEvent("TakeSelfie");
    }
    // The second wait is only the remainder: with the defaults, 1.5 - 0.5 gives 1.0 second after
    // the picture. The animator is fetched again after each wait, since it may have gone in
    // between.
    Seconds rest(length - takeAfter);
    co_await rest;
    if (Animator* a = animator.get()) {
        a->FireEvent("HideMobile");
        a->FireEvent("StartUserInteraction");
    }
    m_playing = false;
}

}  // namespace Zelvo::Project::Scripts::Multiplayer
