// A smoothed frame-rate read-out.
#pragma once

#include <cstdint>

#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Core {

class FPS : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<Expo::Platform::UI::Text> fpsText;

    float deltaTime() const { return m_deltaTime; }  // The smoothed frame time.
    std::int32_t fps() const { return m_fps; }       // The last value shown.

protected:
    void Update() override;

private:
    float m_deltaTime = 0;
    std::int32_t m_fps = 0;
};

}  // namespace Zelvo::Project::Scripts::Core
