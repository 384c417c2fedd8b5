#include "world/CharacterTriggerController.h"

#include <algorithm>

#include "lobby/ZoneButtonToggleManager.h"
#include "platform/realtime.h"
#include "platform/ui.h"
#include "stalls/StallCounter.h"
#include "world/MultiplayerReferenceManager.h"

namespace Zelvo::Project::Scripts::Multiplayer {

using namespace Expo::Platform;

namespace {

bool ShowingOrVisible(const UI::UIView& view) {
    return view.isShowing() || view.isVisible();
}

void Offer(const Ref<UI::UIView>& view) {
    if (UI::UIView* v = view.get(); v != nullptr && !ShowingOrVisible(*v)) {
        v->Show();
    }
}

}  // namespace

bool CharacterTriggerController::IsLocalAvatar() const {
    const NetworkView* identity = GetComponent<NetworkView>();
    return identity == nullptr || identity->IsMine();
}

bool CharacterTriggerController::IsInside(std::string_view nameOrTag) const {
    return std::any_of(m_inside.begin(), m_inside.end(), [&](const Ref<GameObject>& o) {
        return o && (o->name() == nameOrTag || o->tag() == nameOrTag);
    });
}

void CharacterTriggerController::OnTriggerEnter(Collider& other) {
    if (!enabled() || !IsLocalAvatar() || !other.isTrigger) {
        return;
    }
    GameObject& volume = other.gameObject();
    m_inside.emplace_back(&volume);
    MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance();
    if (hub == nullptr) {
        return;
    }
    if (volume.CompareTag(kExitTag)) {
        Offer(hub->zoneExit);
    } else if (volume.CompareTag(kRandomGalleryTag)) {
        Offer(hub->randomGalleryView);
    } else if (volume.CompareTag(kNextGalleryTag)) {
        // Every exhibitor of the category shown: the way on is the exit.
        if (hub->stallCounter && hub->stallCounter->IsAllFinished()) {
            UI::UIView* exit = hub->exitGalleryView.get();
            if (exit != nullptr && !ShowingOrVisible(*exit)) {
                if (hub->zoneButtonToogleManager) {
                    hub->zoneButtonToogleManager->InitialSelection();
                }
                exit->Show();
            }
        } else {
            Offer(hub->showNextGalleryView);
        }
    }
}

void CharacterTriggerController::OnTriggerExit(Collider& other) {
    std::erase_if(m_inside, [&](const Ref<GameObject>& o) { return !o || o.get() == &other.gameObject(); });
}

}  // namespace Zelvo::Project::Scripts::Multiplayer
