// A gesture button: drives one parameter of the local avatar's animator. A tap also
// switches the world's all-interactions toggle off; a default gesture does so by itself
// 1 s after it is created.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Multiplayer {

enum class AnimationTriggerType { Boolean = 0, Float = 1, Int = 2, Trigger = 3 };

class InteractionButtonScript : public Expo::Platform::Component {
public:
    std::string triggerName;
    AnimationTriggerType triggerType = AnimationTriggerType::Trigger;
    bool defaultInteraction = false;

    void Interact();

protected:
    void Start() override;

private:
    static void SwitchAllInteractionsOff();
    Expo::Platform::Subscription m_click;
};

}  // namespace Zelvo::Project::Scripts::Multiplayer
