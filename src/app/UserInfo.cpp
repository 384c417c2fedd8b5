/*
 * Awake claims the process-wide slot; a duplicate stays idle instead of being destroyed.
 */
#include "app/UserInfo.h"

namespace Zelvo::Project::Scripts::Auth_Scene {

void UserInfo::Awake() {
    Claim(*this, Expo::Platform::HolderLifetime::Process, Expo::Platform::OnDuplicate::StayIdle);
}

}  // namespace Zelvo::Project::Scripts::Auth_Scene
