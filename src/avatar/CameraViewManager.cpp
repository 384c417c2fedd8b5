/*
 * Turns a gender choice into a camera move, an AppManager update and an event. Both setters look
 * up the hub for their target view and pass it to Choose, which does the work in a fixed order.
 * Awake writes the male default straight to AppManager, with no event and no camera move.
 */
#include "avatar/CameraViewManager.h"

#include "app/AppManager.h"
#include "avatar/CameraTransition.h"
#include "avatar/ReferenceManagerCustomization.h"

namespace Zelvo::Project::Scripts::Character_Customization_Scene {

using namespace Expo::Platform;

namespace {

// A missing transition or view skips only the camera move. isMaleAvatar is set before the hub's
// event because CustomizerOptionsManager::SetAppearance reads it to pick its sections.
void Choose(Core::CameraTransition* transition, const Ref<GameObject>& view, bool male) {
    ReferenceManagerCustomization* hub = ReferenceManagerCustomization::Instance();
    if (transition != nullptr && view) {
        transition->ChangeCameraPosition(view->transform());
    }
    Core::AppManager* app = Core::AppManager::Instance();
    if (app != nullptr) {
        app->isMaleAvatar = male;
    }
    if (hub != nullptr) {
        hub->AvatarInfoUpdated();
    }
    if (app != nullptr) {
        app->gender = male ? "male" : "female";
    }
}

}  // namespace

void CameraViewManager::Awake() {
    if (Core::AppManager* app = Core::AppManager::Instance()) {
        app->isMaleAvatar = true;
        app->gender = "male";
    }
}

void CameraViewManager::Start() {
    m_cameraTransition = GetComponent<Core::CameraTransition>();
}

void CameraViewManager::SetMaleView(bool maleView) {
    // False is no request for the other gender, so SetMaleView(false) does not choose the female.
    if (!maleView) {
        return;
    }
    ReferenceManagerCustomization* hub = ReferenceManagerCustomization::Instance();
    Choose(m_cameraTransition.get(), hub ? hub->maleViewPos : Ref<GameObject>(), true);
}

void CameraViewManager::SetFemaleView(bool femaleView) {
    if (!femaleView) {
        return;
    }
    ReferenceManagerCustomization* hub = ReferenceManagerCustomization::Instance();
    Choose(m_cameraTransition.get(), hub ? hub->femaleViewPos : Ref<GameObject>(), false);
}

}  // namespace Zelvo::Project::Scripts::Character_Customization_Scene
