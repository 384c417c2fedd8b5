/*
 * Sets its rectangle's width once, in Awake, adding a RectTransform first when the object has
 * none.
 */
#include "app/HalfCanvasSpace.h"

namespace Zelvo::Project::Scripts::Core {

using namespace Expo::Platform;

void HalfCanvasSpace::Awake() {
    UI::RectTransform* rect = GetComponent<UI::RectTransform>();
    if (rect == nullptr) {
        rect = &gameObject().AddComponent<UI::RectTransform>();
    }
    // Integer division drops an odd pixel: 1081 gives 540.
    const int halfWidth = Screen::width() / 2;
    rect->SetSizeWithCurrentAnchors(0, static_cast<float>(halfWidth));
}

}  // namespace Zelvo::Project::Scripts::Core
