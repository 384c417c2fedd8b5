// A clock that paces frames like the clock it wraps, and also treats the running
// step's time limit as something due: a fast-forwarded visit then jumps straight to
// a limit when the app has nothing else to do, instead of stepping towards it.
#pragma once

#include <memory>
#include <optional>

#include "platform/engine/time.h"

namespace Expo::Runner {

class ScriptClock final : public Platform::Clock {
public:
    explicit ScriptClock(std::unique_ptr<Platform::Clock> inner);  // Paces frames like inner.

    double NextFrameDelta(const Platform::FrameOutlook& outlook) override;
    // Unscaled engine time at which the script wants a frame (nullopt: none).
    void WakeAt(std::optional<double> unscaledTime) { m_wake = unscaledTime; }
    Platform::Clock& inner() { return *m_inner; }  // The wrapped clock.

private:
    std::unique_ptr<Platform::Clock> m_inner;
    std::optional<double> m_wake;
};

}  // namespace Expo::Runner
