/*
 * Turns an accepted tap into one of two events by its click count; a count of 3 raises OnClick,
 * not OnDoubleClick.
 */
#include "app/CustomClickRouter.h"

namespace Zelvo::Project::Scripts::Splash {

using namespace Expo::Platform;

bool CustomClickRouter::OnPointerClick(const UI::PointerEventData& data) {
    if (!IsInteractable()) {
        return false;
    }
    if (data.clickCount == 2) {
        OnDoubleClick.Raise();
    } else {
        OnClick.Raise();
    }
    return true;
}

}  // namespace Zelvo::Project::Scripts::Splash
