// Clocks that pace the frame loop.
#include <algorithm>
#include <thread>

#include "platform/engine/time.h"

namespace Expo::Platform {

// Rates below 1 are raised to 1, so the period is at most one second.
RealClock::RealClock(double framesPerSecond, double maximumDelta)
    : m_period(1.0 / std::max(1.0, framesPerSecond)), m_maximumDelta(maximumDelta) {}

double RealClock::NextFrameDelta(const FrameOutlook&) {
    const auto now = SteadyClock::now();
    if (!m_last) {
        m_last = now;
        return m_period.count();
    }
    const auto target = *m_last + std::chrono::duration_cast<SteadyClock::duration>(m_period);
    if (now < target) {
        std::this_thread::sleep_until(target);
    }
    const auto after = SteadyClock::now();
    const double elapsed = std::chrono::duration<double>(after - *m_last).count();
    // Measured from the actual wake-up, not from target, so a late frame is not made up by shorter
    // ones later.
    m_last = after;
    return std::min(elapsed, m_maximumDelta);
}

FastForwardClock::FastForwardClock(double step, double maximumDelta)
    : m_step(step > 0 ? step : 1.0 / 60.0), m_maximumDelta(maximumDelta) {}

double FastForwardClock::NextFrameDelta(const FrameOutlook& o) {
    const bool canJump = o.nextDueTime && o.timeScale > 0;
    // Due times are in scaled time but frame deltas are not, hence the division: due at 10, now 4
    // and scale 2 give 3 seconds.
    const double untilDue = canJump ? (*o.nextDueTime - o.time) / o.timeScale : 0.0;
    if (o.ioBusy) {
        // Work is in flight outside the engine: let real time pass, but not past a due time.
        double wait = m_step;
        if (canJump && untilDue > 0) {
            wait = std::min(wait, untilDue);
        }
        wait = std::min(wait, m_maximumDelta);
        std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        return wait;
    }
    if (o.framesWanted || !canJump || untilDue <= 0) {
        return m_step;
    }
    ++m_jumps;
    // Nothing asked for a frame before the due time, so one frame covers the whole gap;
    // m_maximumDelta does not limit it.
    return untilDue;
}

}  // namespace Expo::Platform
