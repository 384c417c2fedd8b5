// The pulsing marker over a chapter spot: with isScaling set it scales towards
// 0.2 and back over 2 s each way, without end, while it is active.
#pragma once

#include "platform/engine.h"
#include "platform/tween.h"

namespace Zelvo::Project::Scripts::TovanZone {

class InteractiveButtonTovan : public Expo::Platform::Component {
public:
    static constexpr float kScale = 0.2f;
    static constexpr float kDuration = 2.f;

    bool isScaling = false;

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    Expo::Platform::TweenRunner m_tweens;
};

}  // namespace Zelvo::Project::Scripts::TovanZone
