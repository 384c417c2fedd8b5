/*
 * Turns the local avatar's trigger events into offers on the screen and remembers which volumes it
 * stands in. An enter event is first recorded in m_inside, then sorted: the volume of another
 * visitor's avatar leads to that avatar's chat button, a tagged one to a view held by the
 * MultiplayerReferenceManager. An exit event hides the chat button and drops the record, but
 * leaves an offered view as it is. IsInside and IsNear answer from the same records, so they
 * depend on both events arriving.
 */
#include "world/CharacterTriggerController.h"

#include <algorithm>

#include "lobby/ZoneButtonToggleManager.h"
#include "platform/realtime.h"
#include "platform/ui.h"
#include "stalls/StallCounter.h"
#include "world/ChatRequestHandler.h"
#include "world/MultiplayerReferenceManager.h"
#include "world/UserInfoUiController.h"

namespace Zelvo::Project::Scripts::Multiplayer {

using namespace Expo::Platform;

namespace {

bool ShowingOrVisible(const UI::UIView& view) {
    return view.isShowing() || view.isVisible();
}

// Does nothing for a missing view or one already up, so walking into a second volume with the same
// tag does not show it again.
void Offer(const Ref<UI::UIView>& view) {
    if (UI::UIView* v = view.get(); v != nullptr && !ShowingOrVisible(*v)) {
        v->Show();
    }
}

// The chat button of the other avatar whose proximity volume this is, or null: only another
// visitor's avatar, once its owner's chat name is known, and never in the customization scene.
UI::Button* ChatButtonOf(GameObject& volume) {
    if (SceneManager::GetActiveScene().name() == "Character Customization Scene") {
        return nullptr;
    }
    auto* handler = volume.GetComponentInParent<ChatRequestHandler>();
    const NetworkView* view = handler != nullptr ? handler->GetComponent<NetworkView>() : nullptr;
    if (view == nullptr || view->IsMine() || !handler->userInfoUiController) {
        return nullptr;
    }
    return handler->userInfoUiController->chatButton.get();
}

}  // namespace

bool CharacterTriggerController::IsLocalAvatar() const {
    const NetworkView* identity = GetComponent<NetworkView>();
    return identity == nullptr || identity->IsMine();
}

// A volume destroyed while the avatar stood in it leaves an empty Ref behind, which is skipped
// here and removed at the next exit event.
bool CharacterTriggerController::IsInside(std::string_view nameOrTag) const {
    return std::any_of(m_inside.begin(), m_inside.end(), [&](const Ref<GameObject>& o) {
        return o && (o->name() == nameOrTag || o->tag() == nameOrTag);
    });
}

// The recorded volume may sit below the avatar's own object, so its handler is looked up first and
// the objects are compared by address.
bool CharacterTriggerController::IsNear(const GameObject& avatar) const {
    return std::any_of(m_inside.begin(), m_inside.end(), [&](const Ref<GameObject>& o) {
        const auto* handler = o ? o->GetComponentInParent<ChatRequestHandler>() : nullptr;
        return handler != nullptr && &handler->gameObject() == &avatar;
    });
}

void CharacterTriggerController::OnTriggerEnter(Collider& other) {
    if (!enabled() || !IsLocalAvatar() || !other.isTrigger) {
        return;
    }
    GameObject& volume = other.gameObject();
    // Recorded before the hub is looked up, so IsInside and IsNear work without one.
    m_inside.emplace_back(&volume);
    MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance();
    if (hub == nullptr) {
        return;
    }
    if (UI::Button* chat = ChatButtonOf(volume)) {
        // A visitor whose chat has not connected has no name to ask for.
        if (!volume.GetComponentInParent<ChatRequestHandler>()->userInfoUiController->chatUsername.empty()) {
            chat->gameObject().SetActive(true);
        }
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
                // The selection is reset before the view appears, and not at all when the view is
                // already up.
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
    if (enabled() && IsLocalAvatar()) {
        if (UI::Button* chat = ChatButtonOf(other.gameObject())) {
            chat->gameObject().SetActive(false);
        }
    }
    // Stands outside the check above: a volume entered while enabled is forgotten even if the
    // component has been disabled since.
    std::erase_if(m_inside, [&](const Ref<GameObject>& o) { return !o || o.get() == &other.gameObject(); });
}

}  // namespace Zelvo::Project::Scripts::Multiplayer
