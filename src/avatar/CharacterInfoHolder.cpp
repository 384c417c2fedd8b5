/*
 * Passes the holder's lifetime and duplicate policy to the shared Claim helper when the component
 * wakes.
 */
#include "avatar/CharacterInfoHolder.h"

namespace Zelvo::Project::Scripts::Character_Customization_Scene {

using namespace Expo::Platform;

void CharacterInfoHolder::Awake() {
    Claim(*this, HolderLifetime::Process, OnDuplicate::DestroyObject);
}

}  // namespace Zelvo::Project::Scripts::Character_Customization_Scene
