// The quit confirmation opened by the device's back key.
#pragma once

#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Core {

class ExitPopupScript : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<Expo::Platform::UI::UIView> exitPopUp;  // Taken from the same object when unset.

    void ShowExitPopup();     // Shows the confirmation.
    void OnYesButtonClick();  // Hides it and quits 0.5 s later.
    void OnNoButtonClick();   // Hides it.

protected:
    void Awake() override;
    void Update() override;
};

}  // namespace Zelvo::Project::Scripts::Core
