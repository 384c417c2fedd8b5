#include "app/AppManager.h"

namespace Zelvo::Project::Scripts::Core {

void AppManager::Awake() {
    if (!Instance) {
        Instance = this;
    }
    Expo::Platform::DontDestroyOnLoad(gameObject());
}

}  // namespace Zelvo::Project::Scripts::Core
