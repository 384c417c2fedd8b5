// An endless spin about the z axis: from the start angle to -180 degrees over
// `duration`, then the same angle again and again at the same speed.
#pragma once

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Menu_Scene {

class MenuEffect : public Expo::Platform::Component {
public:
    float duration = 1.f;  // seconds of one turn

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    bool m_spinning = false;
    float m_startAngle = 0.f;
    float m_turn = 0.f;  // degrees added by each repetition
    double m_elapsed = 0;
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene
