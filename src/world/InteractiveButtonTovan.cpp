/*
 * Runs an endless scale tween that Start sets up, Update advances by the frame time and OnDisable
 * kills.
 */
#include "world/InteractiveButtonTovan.h"

namespace Zelvo::Project::Scripts::TovanZone {

using namespace Expo::Platform;

void InteractiveButtonTovan::Start() {
    if (!isScaling) {
        return;
    }
    Transform& t = gameObject().transform();
    // From a scale of 1 the marker is at 0.6 after 1 s, at 0.2 after 2 s and back at 1 after 4 s.
    m_tweens
        .Vec3(t.localScale(), glm::vec3(kScale), kDuration,
              [this](glm::vec3 s) { gameObject().transform().SetLocalScale(s); })
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Yoyo);
}

void InteractiveButtonTovan::Update() {
    m_tweens.Update(static_cast<float>(Time::deltaTime()));
}

void InteractiveButtonTovan::OnDisable() {
    m_tweens.KillAll();
}

}  // namespace Zelvo::Project::Scripts::TovanZone
