#include "app/UserInfo.h"

namespace Zelvo::Project::Scripts::Auth_Scene {

void UserInfo::Awake() {
    if (!Instance) {
        Instance = this;
    }
    Expo::Platform::DontDestroyOnLoad(gameObject());
}

}  // namespace Zelvo::Project::Scripts::Auth_Scene
