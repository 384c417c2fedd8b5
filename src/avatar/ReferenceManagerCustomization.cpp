#include "avatar/ReferenceManagerCustomization.h"

namespace Zelvo::Project::Scripts::Character_Customization_Scene {

void ReferenceManagerCustomization::Awake() {
    if (!Instance) {
        Instance = this;
    }
}

}  // namespace Zelvo::Project::Scripts::Character_Customization_Scene
