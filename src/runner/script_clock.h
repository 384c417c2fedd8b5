// A clock that paces frames like the clock it wraps, and also treats the running
// step's time limit as something due: a fast-forwarded visit then jumps straight to
// a limit when the app has nothing else to do, instead of stepping towards it.
//
// An optional "animating" check marks frames as wanted while it holds: the UI's show
// and hide animations advance in Update and ask the engine for nothing, so without it
// a jump to a later timer would finish an animation only after that timer ran, an
// order that real time never produces.
#pragma once

#include <functional>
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
    // While animating() holds, every frame is wanted (null: no such check).
    void SetAnimatingCheck(std::function<bool()> animating) { m_animating = std::move(animating); }
    Platform::Clock& inner() { return *m_inner; }  // The wrapped clock.

private:
    std::unique_ptr<Platform::Clock> m_inner;
    std::optional<double> m_wake;
    std::function<bool()> m_animating;
};

}  // namespace Expo::Runner
