#include "avatar/CharacterInfoHolder.h"

namespace Zelvo::Project::Scripts::Character_Customization_Scene {

using namespace Expo::Platform;

void CharacterInfoHolder::Awake() {
    CharacterInfoHolder* live = Instance.get();
    if (live == nullptr) {
        Instance = this;
        DontDestroyOnLoad(gameObject());
    } else if (&live->gameObject() != &gameObject()) {
        Destroy(gameObject());
    }
}

}  // namespace Zelvo::Project::Scripts::Character_Customization_Scene
