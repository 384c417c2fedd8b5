#include "runner/script_clock.h"

#include <algorithm>

namespace Expo::Runner {

ScriptClock::ScriptClock(std::unique_ptr<Platform::Clock> inner) : m_inner(std::move(inner)) {}

double ScriptClock::NextFrameDelta(const Platform::FrameOutlook& outlook) {
    if (!m_wake || outlook.timeScale <= 0) {
        return m_inner->NextFrameDelta(outlook);
    }
    // Outlook times are scaled; the wake-up is in unscaled time.
    const double untilWake = std::max(0.0, *m_wake - Platform::Time::unscaledTime());
    Platform::FrameOutlook adjusted = outlook;
    const double wakeScaled = outlook.time + untilWake * outlook.timeScale;
    adjusted.nextDueTime = outlook.nextDueTime ? std::min(*outlook.nextDueTime, wakeScaled) : wakeScaled;
    return m_inner->NextFrameDelta(adjusted);
}

}  // namespace Expo::Runner
