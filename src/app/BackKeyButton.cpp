#include "app/BackKeyButton.h"

#include "platform/services.h"

namespace Zelvo::Project::Scripts::Core {

using namespace Expo::Platform;

void BackKeyButton::Update() {
    if (!Services::TheDevice().GetBackKeyDown()) {
        return;
    }
    // Only what a finger could press: a hidden or disabled button does nothing.
    if (UI::Button* b = button.get(); b != nullptr && b->IsInteractable() && UI::IsVisible(b->gameObject())) {
        b->Click();
    }
}

}  // namespace Zelvo::Project::Scripts::Core
