/*
 * Looks the main camera up once, in Start; a later change of main camera is not followed.
 */
#include "app/AssignCamera.h"

namespace Zelvo::Project::Scripts::Core {

using namespace Expo::Platform;

void AssignCamera::Start() {
    _mCamera = Camera::main();
    if (UI::Canvas* canvas = GetComponent<UI::Canvas>()) {
        canvas->SetWorldCamera(_mCamera.get());
    }
}

}  // namespace Zelvo::Project::Scripts::Core
