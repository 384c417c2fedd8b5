// The device's back key as a tap on a scene's own back button, for scenes that have one
// (the live-streaming scene's return to the lobby) instead of the exit confirmation.
#pragma once

#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Core {

class BackKeyButton : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<Expo::Platform::UI::Button> button;  // Clicked when it is visible and takes input.

protected:
    void Update() override;
};

}  // namespace Zelvo::Project::Scripts::Core
