/*
 * Lets a script's wake-up time bound how far the wrapped clock may jump, by editing a copy of the
 * frame outlook before passing it on.
 */
#include "runner/script_clock.h"

#include <algorithm>

namespace Expo::Runner {

ScriptClock::ScriptClock(std::unique_ptr<Platform::Clock> inner) : m_inner(std::move(inner)) {}

double ScriptClock::NextFrameDelta(const Platform::FrameOutlook& outlook) {
    Platform::FrameOutlook adjusted = outlook;
    if (!adjusted.framesWanted && m_animating && m_animating()) {
        adjusted.framesWanted = true;
    }
    if (m_wake && outlook.timeScale > 0) {
        // Outlook times are scaled; the wake-up is in unscaled time.
        const double untilWake = std::max(0.0, *m_wake - Platform::Time::unscaledTime());
        // At time 10 and scale 2, a wake-up 3 unscaled seconds away falls due at 16.
        const double wakeScaled = outlook.time + untilWake * outlook.timeScale;
        adjusted.nextDueTime = outlook.nextDueTime ? std::min(*outlook.nextDueTime, wakeScaled) : wakeScaled;
    }
    return m_inner->NextFrameDelta(adjusted);
}

}  // namespace Expo::Runner
