/*
 * Turns button and toggle events into state on the shared hub and into calls on the sign-in or
 * sign-up manager. The Login and Register handlers set the registration flag, which the submit
 * handler later reads to pick the manager. Each handler fetches the hub anew and does nothing
 * without one.
 */
#include "account/AuthSceneButtonManager.h"

#include "account/ReferenceManagerAuthScene.h"
#include "account/SignInManager.h"
#include "account/SignUpManager.h"

namespace Zelvo::Project::Scripts::Auth_Scene {

namespace {

ReferenceManagerAuthScene* Hub() {
    return ReferenceManagerAuthScene::Instance();
}

// Ignores the off event: when the choice moves from male to female, the toggle going off must not
// overwrite the new value, whichever event arrives first.
void Gender(bool isOn, const char* gender) {
    if (ReferenceManagerAuthScene* hub = Hub(); hub != nullptr && isOn) {
        hub->gender = gender;
    }
}

}  // namespace

void AuthSceneButtonManager::OnClickSubmitOtpButton() {
    ReferenceManagerAuthScene* hub = Hub();
    if (hub == nullptr) {
        return;
    }
    // A registration without a sign-up manager does nothing; it does not fall through to the
    // sign-in.
    if (hub->registration) {
        if (hub->signUpManager) {
            hub->signUpManager->OnClickSubmitOtp();
        }
    } else if (hub->signInManager) {
        hub->signInManager->LoginWithOtp();
    }
}

void AuthSceneButtonManager::OnClickLogin() {
    if (auto* hub = Hub()) {
        hub->registration = false;
    }
}

void AuthSceneButtonManager::OnClickRegister() {
    if (auto* hub = Hub()) {
        hub->registration = true;
    }
}

void AuthSceneButtonManager::OnClickRegisterWithPhone() {
    if (auto* hub = Hub()) {
        hub->withPhone = true;
    }
}

void AuthSceneButtonManager::OnClickRegisterWithEmail() {
    if (auto* hub = Hub()) {
        hub->withPhone = false;
    }
}

void AuthSceneButtonManager::ShowCountryDropdown(bool isOn) {
    (void)isOn;
    ReferenceManagerAuthScene* hub = Hub();
    if (hub == nullptr || !hub->dropdown) {
        return;
    }
    hub->dropdown->SetActive(!hub->dropdown->activeSelf());
    if (hub->arrow) {
        // Reads the list's state after the flip, so the arrow shows exactly when the list is
        // hidden, the same pairing CountryCode::CloseList leaves.
        hub->arrow->SetActive(!hub->dropdown->activeSelf());
    }
}

void AuthSceneButtonManager::OnSelectMale(bool isOn) {
    Gender(isOn, "male");
}
void AuthSceneButtonManager::OnSelectFemale(bool isOn) {
    Gender(isOn, "female");
}
void AuthSceneButtonManager::OnSelectOthers(bool isOn) {
    Gender(isOn, "others");
}

}  // namespace Zelvo::Project::Scripts::Auth_Scene
