#include "world/PositionAndDirectionInMap.h"

#include "world/MultiplayerReferenceManager.h"
#include "world/PlayerController.h"

namespace Zelvo::Project::Scripts::Multiplayer {

void PositionAndDirectionInMap::Update() {
    MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance();
    Expo::Platform::GameObject* avatar = hub != nullptr ? hub->player.get() : nullptr;
    if (avatar == nullptr) {
        return;
    }
    // The marker's turn is a 0.01 s tween, shorter than a frame: it lands within the frame.
    transform().SetLocalEulerAngles(
        {0, 0,
         -Extension_Assets::Controllers::Character_Movement::CharacterMovement::For_Mobile::Scripts::YawOf(
             avatar->transform())});
    const glm::vec3 local = avatar->transform().localPosition();
    transform().SetLocalPosition(glm::vec3(local.x, local.z, 0) * m_positionChangeFactor);
}

}  // namespace Zelvo::Project::Scripts::Multiplayer
