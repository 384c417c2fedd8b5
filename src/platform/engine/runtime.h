// The engine: owns objects, scenes, time, timers and tasks, and runs frames.
//
// One frame, always in this order:
//   1. I/O: work posted from other threads (Post) runs, then every I/O source is polled
//      (HTTP completions, socket queues, realtime events).
//   2. Start: pending Start calls (components started in this phase start too).
//   3. Fixed steps: zero or more steps of fixedDeltaTime until fixed time catches up with
//      time; each calls FixedUpdate, then every fixed-step system (trigger detection).
//      At most maximumDeltaTime worth of steps run per frame; fixed time then skips ahead.
//   4. Timers: due Invoke/InvokeRepeating calls, earliest first.
//   5. Update.
//   6. Tasks: tasks whose wait is over resume (NextFrame, Seconds, Until/While, AwaitCallback).
//   7. End of frame: LateUpdate, then queued scene loads/unloads advance, then EndOfFrame
//      waiters resume, then end-of-frame hooks run.
//   8. Deferred destruction (Destroy), repeated until nothing more is queued.
//
// One engine is current at a time (the latest created that still exists); components
// reach time, scenes and templates through it. Destroying the engine destroys every
// object (OnDisable, then OnDestroy) and every task.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/engine/event.h"
#include "platform/engine/time.h"

namespace Expo::Platform {

// Something the engine polls once per frame in the I/O phase.
class IoSource {
public:
    virtual ~IoSource() = default;
    virtual void Poll() = 0;        // Deliver completions on the main thread.
    virtual bool Busy() const = 0;  // Work is in flight (fast-forward waits for real then).
};

// Thread-safe queue of work for the main loop; outlives the engine safely (posts are then dropped).
class MainThreadQueue {
public:
    void Post(std::function<void()> fn);        // Any thread: fn runs in the next I/O phase.
    std::vector<std::function<void()>> Take();  // Main thread: removes and returns everything queued.
    bool Empty() const;                         // Nothing queued.
    void Close();                               // Drops everything now and every later post.

private:
    mutable std::mutex m_mutex;
    std::vector<std::function<void()>> m_items;
    bool m_closed = false;
};

struct EngineOptions {
    double frameStep = 1.0 / 60.0;        // Frame length used by Advance.
    double fixedDeltaTime = 0.02;         // Interval between fixed steps.
    double maximumDeltaTime = 1.0 / 3.0;  // Most fixed-step time simulated in one frame.
};

class Engine {
public:
    struct Impl;

    explicit Engine(
        std::unique_ptr<Clock> clock = nullptr,
        EngineOptions options = {});  // Becomes current; no clock means a VirtualClock of frameStep.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();  // The current engine, or null.

    // Running frames.
    void RunFrame(double deltaSeconds);  // Runs one frame of exactly this (unscaled) length.
    void Advance(double seconds);  // Runs frames of frameStep (the last one shorter) until seconds passed.
    void Step();                   // Runs one frame whose length the clock decides (may sleep).
    void Run();                    // Steps until Quit was requested.
    bool RunUntil(const std::function<bool()>& done,
                  std::int64_t maxFrames);  // Steps until done(); false on the bound.
    FrameOutlook Outlook() const;           // What the next frame needs (the clock's input).
    Clock& clock();                         // The injected clock.

    // Time.
    void SetTimeScale(double scale);         // Speed of scaled time (>= 0).
    void SetFixedDeltaTime(double seconds);  // Interval between fixed steps (> 0).
    void SetFrameStep(double seconds);       // Frame length used by Advance (> 0).

    // I/O and hooks.
    Subscription AddIoSource(IoSource& source);  // Polls source each frame until the handle is reset.
    Subscription AddIoSource(std::function<void()> poll,
                             std::function<bool()> busy);  // Same with callbacks; busy may be empty.
    void Post(std::function<void()> fn);                   // Thread-safe: fn runs in the next I/O phase.
    std::shared_ptr<MainThreadQueue> mainThreadQueue();    // For threads that may outlive the engine.
    Subscription AddFixedStepSystem(
        std::function<void(double)> fn);                       // Runs after each fixed step with its length.
    Subscription AddEndOfFrameHook(std::function<void()> fn);  // Runs at the end of phase 7 every frame.

    // Application events (delivered to every awoken component).
    void SetApplicationFocus(bool hasFocus);  // Calls OnApplicationFocus.
    void SetApplicationPause(bool paused);    // Calls OnApplicationPause.
    void Quit();                              // Calls OnApplicationQuit, then makes Run return.
    bool quitRequested() const;               // Quit was called.
    bool isShuttingDown() const;              // The engine is being destroyed (objects are going away).

    Impl& impl() { return *m_impl; }  // Internals, for the engine's own sources.

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace Expo::Platform
