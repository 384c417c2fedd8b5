/*
 * Connects a gesture button to two separate effects. Start subscribes the button's click to
 * switching the shared all-interactions toggle off, while Interact, a public entry point that
 * Start does not connect, sets the animator parameter. Both find their targets through the world
 * hub at the moment they run, so a missing hub only makes them do nothing.
 */
#include "world/InteractionButtonScript.h"

#include "platform/log.h"
#include "platform/world3d.h"
#include "world/MultiplayerReferenceManager.h"

namespace Zelvo::Project::Scripts::Multiplayer {

using namespace Expo::Platform;

void InteractionButtonScript::SwitchAllInteractionsOff() {
    MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance();
    if (hub != nullptr && hub->allInteractionsButton) {
        hub->allInteractionsButton->SetIsOn(false);
    }
}

void InteractionButtonScript::Start() {
    if (auto* button = GetComponent<UI::Button>()) {
        // The handler captures nothing, because the toggle is found through the hub on each click.
        m_click = button->onClick.Subscribe([] { SwitchAllInteractionsOff(); });
    }
    if (defaultInteraction) {
        Invoke(
            "SwitchAllInteractionsOff", [] { SwitchAllInteractionsOff(); }, 1.0);
    }
}

void InteractionButtonScript::Interact() {
    MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance();
    // The avatar is looked up on each call because it is spawned at run time; a missing hub,
    // avatar or animator ends in the same log line.
    GameObject* avatar = hub != nullptr ? hub->player.get() : nullptr;
    Animator* animator = avatar != nullptr ? avatar->GetComponentInChildren<Animator>(true) : nullptr;
    if (animator == nullptr) {
        Log::Info("No animator found.");
        return;
    }
    // triggerType has to match the kind of parameter triggerName names in the animator. The value
    // is fixed: true, 1.0 or 1, and a trigger takes none.
    switch (triggerType) {
        case AnimationTriggerType::Boolean:
            animator->SetBool(triggerName, true);
            break;
        case AnimationTriggerType::Float:
            animator->SetFloat(triggerName, 1.f);
            break;
        case AnimationTriggerType::Int:
            animator->SetInteger(triggerName, 1);
            break;
        case AnimationTriggerType::Trigger:
            animator->SetTrigger(triggerName);
            break;
    }
    Log::Info("Play " + triggerName + " animation");
}

}  // namespace Zelvo::Project::Scripts::Multiplayer
