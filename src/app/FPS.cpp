#include "app/FPS.h"

#include <limits>
#include <string>

namespace Zelvo::Project::Scripts::Core {

using namespace Expo::Platform;

void FPS::Update() {
    m_deltaTime += (static_cast<float>(Time::unscaledDeltaTime()) - m_deltaTime) * 0.1f;
    const float rate = m_deltaTime > 0 ? 1.0f / m_deltaTime : 0.0f;
    // A frame time of 0 (or a huge rate) must not overflow the integer.
    m_fps = rate >= static_cast<float>(std::numeric_limits<std::int32_t>::max())
                ? std::numeric_limits<std::int32_t>::max()
                : static_cast<std::int32_t>(rate);
    if (UI::Text* text = fpsText.get()) {
        text->SetText(std::to_string(m_fps) + " fps");
    }
}

}  // namespace Zelvo::Project::Scripts::Core
