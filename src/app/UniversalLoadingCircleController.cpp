/*
 * Forwards each call to the view, keeping no count of overlapping requests, and does nothing when
 * no view is assigned.
 */
#include "app/UniversalLoadingCircleController.h"

namespace Zelvo::Project::Scripts::Core {

void UniversalLoadingCircleController::ShowLoadingCircle() {
    if (auto* view = loadingUiView.get()) {
        view->Show();
    }
}

void UniversalLoadingCircleController::HideLoadingCircle() {
    if (auto* view = loadingUiView.get()) {
        view->Hide();
    }
}

}  // namespace Zelvo::Project::Scripts::Core
