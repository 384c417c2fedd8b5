#include "app/AppManager.h"

namespace Zelvo::Project::Scripts::Core {

void AppManager::Awake() {
    Claim(*this, Expo::Platform::HolderLifetime::Process, Expo::Platform::OnDuplicate::StayIdle);
}

}  // namespace Zelvo::Project::Scripts::Core
