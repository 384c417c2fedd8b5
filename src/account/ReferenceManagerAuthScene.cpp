/*
 * Claims the shared hub slot for its scene and reads input text in a way that turns an unset
 * reference into an empty string.
 */
#include "account/ReferenceManagerAuthScene.h"

namespace Zelvo::Project::Scripts::Auth_Scene {

void ReferenceManagerAuthScene::Awake() {
    Claim(*this, Expo::Platform::HolderLifetime::Scene, Expo::Platform::OnDuplicate::StayIdle);
    platform = "android";
}

std::string ReferenceManagerAuthScene::TextOf(
    const Expo::Platform::Ref<Expo::Platform::UI::InputField>& input) {
    return input ? input->text() : std::string();
}

}  // namespace Zelvo::Project::Scripts::Auth_Scene
