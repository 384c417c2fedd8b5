// Engine time as components read it, and the clocks that pace frames.
//
// Time values are in seconds. "Scaled" time (time, deltaTime) runs at
// timeScale; unscaled time follows the frames' deltas as given by the clock.
// Delayed calls (Invoke) and Seconds waits use scaled time.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace Expo::Platform {

// The current engine's time, readable from anywhere (0 when no engine exists).
class Time {
public:
    static double time();                  // Scaled time since start; fixedTime while inside a fixed step.
    static double deltaTime();             // Scaled length of this frame; fixedDeltaTime inside a fixed step.
    static double unscaledTime();          // Time since start ignoring timeScale.
    static double unscaledDeltaTime();     // Length of this frame ignoring timeScale.
    static double fixedTime();             // Time of the latest fixed step.
    static double fixedDeltaTime();        // Interval between fixed steps.
    static double timeScale();             // Speed of scaled time (1 = normal, 0 = paused).
    static std::int64_t frameCount();      // Frames started so far (1 during the first frame).
    static double realtimeSinceStartup();  // Wall-clock seconds since the engine was created.
};

// What the engine expects of the coming frame; clocks decide how long it is.
struct FrameOutlook {
    double time = 0;                    // Scaled time now.
    double timeScale = 1;               // Current time scale.
    bool ioBusy = false;                // Some I/O source has work in flight.
    bool framesWanted = false;          // Something needs the very next frame (a task, a Start, a load...).
    std::optional<double> nextDueTime;  // Scaled time of the earliest timer or Seconds wait, if any.
};

// Paces frames: returns the unscaled length of the next frame, sleeping first if it runs in real time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double NextFrameDelta(const FrameOutlook& outlook) = 0;  // Length of the next frame (>= 0).
};

// For tests: every frame lasts exactly `step`; never sleeps.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(double step = 1.0 / 60.0) : m_step(step) {}  // Frames of `step` seconds.
    double NextFrameDelta(const FrameOutlook&) override { return m_step; }

private:
    double m_step;
};

// For the app: frames at a target rate, sleeping between them; deltas are the real elapsed time.
class RealClock final : public Clock {
public:
    explicit RealClock(double framesPerSecond = 60.0,
                       double maximumDelta = 1.0 / 3.0);  // Target rate; longer stalls count as maximumDelta.
    double NextFrameDelta(const FrameOutlook& outlook) override;

private:
    using SteadyClock = std::chrono::steady_clock;
    std::chrono::duration<double> m_period;
    double m_maximumDelta;
    std::optional<SteadyClock::time_point> m_last;
};

// For scripted runs: when nothing needs a frame and no I/O is in flight, time jumps
// straight to the next due timer or Seconds wait; frames that something needs run at
// `step` without sleeping; while I/O is in flight it waits for real, one step at a time.
class FastForwardClock final : public Clock {
public:
    explicit FastForwardClock(double step = 1.0 / 60.0,
                              double maximumDelta = 1.0 / 3.0);  // Step of busy frames; cap of real waits.
    double NextFrameDelta(const FrameOutlook& outlook) override;
    std::int64_t Jumps() const { return m_jumps; }  // Frames that jumped straight to a due time.

private:
    using SteadyClock = std::chrono::steady_clock;
    double m_step;
    double m_maximumDelta;
    std::int64_t m_jumps = 0;
};

}  // namespace Expo::Platform
