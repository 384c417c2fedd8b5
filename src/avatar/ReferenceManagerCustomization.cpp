/*
 * Registers the hub for the lifetime of its scene; a duplicate stays idle instead of being
 * destroyed.
 */
#include "avatar/ReferenceManagerCustomization.h"

namespace Zelvo::Project::Scripts::Character_Customization_Scene {

void ReferenceManagerCustomization::Awake() {
    Claim(*this, Expo::Platform::HolderLifetime::Scene, Expo::Platform::OnDuplicate::StayIdle);
}

}  // namespace Zelvo::Project::Scripts::Character_Customization_Scene
