// The engine object and the frame loop.
#include <algorithm>
#include <cmath>

#include "platform/headless/engine/engine_impl.h"

namespace Expo::Platform {

using CA = detail::ComponentAccess;

namespace {

// Engines that exist, oldest first; the last one is current.
std::vector<Engine*>& LiveEngines() {
    static std::vector<Engine*> engines;
    return engines;
}

const Engine::Impl* CurrentImplOrNull() {
    Engine* engine = Engine::Current();
    return engine ? &engine->impl() : nullptr;
}

}  // namespace

// ---- small pieces ----

void detail::IoRegistry::Unsubscribe(std::uint64_t id) {
    // PollIo walks a copy of the entries, so erasing alone would not stop a source unsubscribed in
    // the middle of a round; the removed flag does.
    std::erase_if(entries, [&](const std::shared_ptr<Entry>& e) {
        if (e->id == id) {
            e->removed = true;
            return true;
        }
        return false;
    });
}

bool detail::IoRegistry::Contains(std::uint64_t id) const {
    return std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e->id == id; });
}

void MainThreadQueue::Post(std::function<void()> fn) {
    std::lock_guard lock(m_mutex);
    // Once closed, the queue drops new work silently, since other threads may hold it for longer
    // than the engine lives.
    if (!m_closed) {
        m_items.push_back(std::move(fn));
    }
}

std::vector<std::function<void()>> MainThreadQueue::Take() {
    std::lock_guard lock(m_mutex);
    // The list is emptied in one step and run by the caller outside the lock, so posted functions
    // may post again; that work waits for the next frame.
    return std::exchange(m_items, {});
}

bool MainThreadQueue::Empty() const {
    std::lock_guard lock(m_mutex);
    return m_items.empty();
}

void MainThreadQueue::Close() {
    // Declared outside the locked block so that the dropped functions are destroyed after the
    // mutex is released; a destructor that posts again would otherwise deadlock.
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        dropped.swap(m_items);
    }
}

// ---- Time ----

double Time::time() {
    const auto* m = CurrentImplOrNull();
    // During a fixed step the simulated time is reported instead of the frame's, so FixedUpdate
    // code sees time move by one step per call.
    return m ? (m->inFixedStep ? m->fixedTime : m->time) : 0.0;
}
double Time::deltaTime() {
    const auto* m = CurrentImplOrNull();
    return m ? (m->inFixedStep ? m->options.fixedDeltaTime : m->deltaTime) : 0.0;
}
double Time::unscaledTime() {
    const auto* m = CurrentImplOrNull();
    return m ? m->unscaledTime : 0.0;
}
double Time::unscaledDeltaTime() {
    const auto* m = CurrentImplOrNull();
    return m ? m->unscaledDeltaTime : 0.0;
}
double Time::fixedTime() {
    const auto* m = CurrentImplOrNull();
    return m ? m->fixedTime : 0.0;
}
double Time::fixedDeltaTime() {
    const auto* m = CurrentImplOrNull();
    return m ? m->options.fixedDeltaTime : 0.0;
}
double Time::timeScale() {
    const auto* m = CurrentImplOrNull();
    return m ? m->timeScale : 1.0;
}
std::int64_t Time::frameCount() {
    const auto* m = CurrentImplOrNull();
    return m ? m->frameCount : 0;
}
double Time::realtimeSinceStartup() {
    const auto* m = CurrentImplOrNull();
    if (m == nullptr) {
        return 0.0;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m->startedAt).count();
}

// ---- Engine ----

Engine::Impl::Impl(Engine& owner, std::unique_ptr<Clock> c, EngineOptions o)
    : engine(owner), options(o), clock(std::move(c)) {
    if (!clock) {
        clock = std::make_unique<VirtualClock>(options.frameStep);
    }
    keptScene = std::make_shared<detail::SceneData>();
    keptScene->handle = nextSceneHandle++;
    keptScene->name = "DontDestroyOnLoad";
    keptScene->loaded = true;
    auto first = std::make_shared<detail::SceneData>();
    first->handle = nextSceneHandle++;
    first->name = "Untitled";
    first->loaded = true;
    scenes.push_back(first);
    activeScene = first;
}

Engine::Engine(std::unique_ptr<Clock> clock, EngineOptions options)
    : m_impl(std::make_unique<Impl>(*this, std::move(clock), options)) {
    // From here on this engine is the current one, ahead of older ones, until it is destroyed or a
    // newer one is made. Impl's constructor has already run by then, under the previous current
    // engine.
    LiveEngines().push_back(this);
}

// Teardown runs while the engine is still on the live list, because component destructors and
// other callbacks reach it through Engine::Current(). Leaving the list must therefore stay the
// last step, after the containers that may hold user objects have been emptied.
Engine::~Engine() {
    Impl& m = *m_impl;
    m.shuttingDown = true;
    m.sceneOps.clear();
    m.DestroyEverything();
    std::vector<std::shared_ptr<detail::TaskRecord>> remaining = m.tasks;
    for (const auto& r : remaining) {
        m.StopTask(*r);
    }
    m.tasks.clear();
    m.timers.clear();
    m.startQueue.clear();
    m.destroyQueue.clear();
    m.graveyard.clear();
    // Others can still hold this queue through mainThreadQueue(), so it is closed and not just
    // emptied.
    m.posted->Close();
    // Events and lists may hold listeners that refer to the engine; drop them while it is still current.
    m.fixedSystems.Clear();
    m.endOfFrameHooks.Clear();
    m.sceneLoaded.Clear();
    m.sceneUnloaded.Clear();
    m.sceneBuilders.clear();
    m.templates.clear();
    std::erase(LiveEngines(), this);
}

Engine* Engine::Current() {
    return LiveEngines().empty() ? nullptr : LiveEngines().back();
}

Clock& Engine::clock() {
    return *m_impl->clock;
}

void Engine::SetTimeScale(double scale) {
    // At 0, scaled time stands still, and with it fixed steps and timers yet to fall due, while
    // unscaledTime goes on.
    m_impl->timeScale = std::max(0.0, scale);
}

void Engine::SetFixedDeltaTime(double seconds) {
    // A step of 0 could keep RunFixedSteps looping forever, so such values are ignored.
    if (seconds > 0) {
        m_impl->options.fixedDeltaTime = seconds;
    }
}

void Engine::SetFrameStep(double seconds) {
    // Advance subtracts this step until nothing remains, which a step of 0 would never achieve.
    if (seconds > 0) {
        m_impl->options.frameStep = seconds;
    }
}

Subscription Engine::AddIoSource(IoSource& source) {
    return AddIoSource([&source] { source.Poll(); }, [&source] { return source.Busy(); });
}

Subscription Engine::AddIoSource(std::function<void()> poll, std::function<bool()> busy) {
    auto& io = *m_impl->io;
    const std::uint64_t id = io.nextId++;
    io.entries.push_back(std::make_shared<detail::IoRegistry::Entry>(
        detail::IoRegistry::Entry{id, std::move(poll), std::move(busy)}));
    return Subscription(std::weak_ptr<detail::SubscriptionTarget>(m_impl->io), id);
}

void Engine::Post(std::function<void()> fn) {
    m_impl->posted->Post(std::move(fn));
}

std::shared_ptr<MainThreadQueue> Engine::mainThreadQueue() {
    return m_impl->posted;
}

Subscription Engine::AddFixedStepSystem(std::function<void(double)> fn) {
    return m_impl->fixedSystems.Subscribe(std::move(fn));
}

Subscription Engine::AddEndOfFrameHook(std::function<void()> fn) {
    return m_impl->endOfFrameHooks.Subscribe(std::move(fn));
}

namespace {

// Calls fn on every awoken, living component (a snapshot: components added meanwhile are skipped).
template <class F>
void ForEachAwoken(Engine::Impl& m, bool activeOnly, const char* what, F&& fn) {
    const std::size_t count = m.registry.size();
    // Both bounds matter: count leaves out components added meanwhile, and the size is read again
    // in case the registry shrinks during a callback.
    for (std::size_t i = 0; i < count && i < m.registry.size(); ++i) {
        Component* c = m.registry[i];
        if (c == nullptr || !CA::Awoken(*c) || c->IsDestroyed() || CA::Destroying(*c)) {
            continue;
        }
        if (activeOnly && !c->gameObject().activeInHierarchy()) {
            continue;
        }
        detail::Guarded(what, *c, [&] { fn(*c); });
    }
}

// Calls one per-frame callback (FixedUpdate, Update, LateUpdate) on every live, started
// component, in registration order (a snapshot: components added meanwhile wait a frame).
void ForEachStarted(Engine::Impl& m, const char* what, void (*callback)(Component&)) {
    const std::size_t count = m.registry.size();
    for (std::size_t i = 0; i < count && i < m.registry.size(); ++i) {
        Component* c = m.registry[i];
        if (c != nullptr && CA::Live(*c) && CA::Started(*c)) {
            detail::Guarded(what, *c, [c, callback] { callback(*c); });
        }
    }
}

// Phase 1: work posted from other threads, then every I/O source.
void PollIo(Engine::Impl& m) {
    for (auto& fn : m.posted->Take()) {
        detail::Guarded("posted work", "main thread queue", fn);
    }
    // The copy keeps the loop valid when a poll adds or removes sources; one added now is first
    // polled in the next frame.
    std::vector<std::shared_ptr<detail::IoRegistry::Entry>> sources = m.io->entries;
    for (const auto& e : sources) {
        if (!e->removed && e->poll) {
            detail::Guarded("I/O poll", "I/O source", e->poll);
        }
    }
}

// Phase 2: the Start of every component queued since the last frame.
void RunPendingStarts(Engine::Impl& m) {
    // The size is read on each turn because a Start may queue further components, which then start
    // in this same pass.
    for (std::size_t i = 0; i < m.startQueue.size(); ++i) {
        Component* c = m.startQueue[i].get();
        if (c == nullptr) {
            continue;
        }
        // The flag falls even for a component skipped as not live, since the queue forgets it at
        // the end of this pass.
        CA::StartQueued(*c) = false;
        if (CA::Started(*c) || !CA::Live(*c)) {
            continue;
        }
        CA::Started(*c) = true;
        detail::Guarded("Start", *c, [c] { CA::Start(*c); });
    }
    m.startQueue.clear();
}

// Phase 3: as many fixed steps as the clock has moved on, within the catch-up bound.
void RunFixedSteps(Engine::Impl& m) {
    // With a step of 0.02, fixedTime at 0 and time at 0.05, steps end at 0.02 and 0.04; the
    // remaining 0.01 carries over to a later frame.
    const double step = m.options.fixedDeltaTime;
    double simulated = 0;
    while (m.fixedTime + step <= m.time + detail::kTimeEpsilon) {
        // The bound counts simulated seconds within one frame. With step 0.25, limit 1, fixedTime
        // 0 and time 3.1, four steps run, then floor(2.1 / 0.25) = 8 steps are skipped and
        // fixedTime lands on 3.0, still a whole number of steps.
        if (simulated + step > m.options.maximumDeltaTime + detail::kTimeEpsilon) {
            // Too far behind: skip the rest rather than spiral.
            m.fixedTime += std::floor((m.time - m.fixedTime) / step) * step;
            break;
        }
        m.fixedTime += step;
        simulated += step;
        m.inFixedStep = true;
        ForEachStarted(m, "FixedUpdate", &CA::FixedUpdate);
        detail::Guarded("fixed-step system", "engine", [&] { m.fixedSystems.Raise(step); });
        m.inFixedStep = false;
    }
}

}  // namespace

void Engine::SetApplicationFocus(bool hasFocus) {
    ForEachAwoken(*m_impl, true, "OnApplicationFocus",
                  [&](Component& c) { CA::OnApplicationFocus(c, hasFocus); });
}

void Engine::SetApplicationPause(bool paused) {
    ForEachAwoken(*m_impl, true, "OnApplicationPause",
                  [&](Component& c) { CA::OnApplicationPause(c, paused); });
}

void Engine::Quit() {
    if (m_impl->quitRequested) {
        return;
    }
    // Set before the callbacks so that a nested Quit returns at once. A frame in progress still
    // finishes, as Run and RunUntil look at the flag between frames.
    m_impl->quitRequested = true;
    // Components on inactive objects are told too, unlike for focus and pause.
    ForEachAwoken(*m_impl, false, "OnApplicationQuit", [](Component& c) { CA::OnApplicationQuit(c); });
}

bool Engine::quitRequested() const {
    return m_impl->quitRequested;
}

bool Engine::isShuttingDown() const {
    return m_impl->shuttingDown;
}

// Tells the clock how far it may jump: framesWanted asks for an ordinary step, and nextDueTime is
// the earliest timer or task wake-up in scaled time. FastForwardClock skips idle stretches on this
// basis, so a new kind of wait has to be reported here or it can be jumped over.
FrameOutlook Engine::Outlook() const {
    const Impl& m = *m_impl;
    FrameOutlook o;
    o.time = m.time;
    o.timeScale = m.timeScale;
    for (const auto& e : m.io->entries) {
        if (e->busy && e->busy()) {
            o.ioBusy = true;
            break;
        }
    }
    o.framesWanted =
        !m.startQueue.empty() || !m.destroyQueue.empty() || !m.sceneOps.empty() || !m.posted->Empty();
    auto consider = [&](double due) {
        if (!o.nextDueTime || due < *o.nextDueTime) {
            o.nextDueTime = due;
        }
    };
    for (const auto& t : m.timers) {
        if (t->cancelled) {
            continue;
        }
        if (t->repeating && t->interval <= 0) {
            o.framesWanted = true;
        } else {
            consider(t->due);
        }
    }
    for (const auto& r : m.tasks) {
        if (r->state != TaskState::Running) {
            continue;
        }
        using W = detail::TaskRecord::Wait;
        switch (r->wait) {
            case W::NextFrame:
            case W::EndOfFrame:
            case W::Condition:
                o.framesWanted = true;
                break;
            case W::Callback:
                // An unanswered callback asks for no frames by itself; the task needs one to
                // resume only when its slot is ready.
                o.framesWanted = o.framesWanted || (r->slot && r->slot->ready);
                break;
            case W::Seconds:
                consider(r->waitUntil);
                break;
            case W::None:
                break;
        }
    }
    return o;
}

void Engine::RunFrame(double deltaSeconds) {
    Impl& m = *m_impl;
    // Frames do not nest: an inner one would advance time and work on the same queues as the phase
    // that is running. The call returns before any state has changed.
    if (m.phase != Impl::Phase::Idle) {
        Log::Error("RunFrame called from inside a frame; ignored");
        return;
    }
    // NaN, infinite and negative deltas become 0, so time does not run backwards; the frame is
    // still counted and goes through all its phases.
    const double dt = std::isfinite(deltaSeconds) ? std::max(0.0, deltaSeconds) : 0.0;
    m.unscaledDeltaTime = dt;
    m.unscaledTime += dt;
    m.deltaTime = dt * m.timeScale;
    m.time += m.deltaTime;
    ++m.frameCount;

    // 1. I/O.
    m.phase = Impl::Phase::Io;
    PollIo(m);

    // 2. Start.
    m.phase = Impl::Phase::Start;
    RunPendingStarts(m);

    // 3. Fixed steps.
    m.phase = Impl::Phase::Fixed;
    RunFixedSteps(m);

    // 4. Timers.
    m.phase = Impl::Phase::Timers;
    m.RunTimers();

    // 5. Update.
    m.phase = Impl::Phase::Update;
    ForEachStarted(m, "Update", &CA::Update);

    // 6. Tasks.
    m.phase = Impl::Phase::Tasks;
    m.RunTaskPhase();

    // 7. End of frame.
    m.phase = Impl::Phase::EndOfFrame;
    ForEachStarted(m, "LateUpdate", &CA::LateUpdate);
    m.AdvanceSceneOps();
    m.RunEndOfFrameWaiters();
    detail::Guarded("end-of-frame hook", "engine", [&] { m.endOfFrameHooks.Raise(); });

    // 8. Deferred destruction.
    m.phase = Impl::Phase::Destroy;
    m.RunDeferredDestruction();
    m.graveyard.clear();
    // Compacting waits until the callback phases are over, because the loops over the registry go
    // by index and moved slots would make them skip or repeat components.
    m.CompactRegistry();
    m.PruneTasks();
    m.phase = Impl::Phase::Idle;
}

void Engine::Advance(double seconds) {
    const double step = m_impl->options.frameStep;
    double remaining = seconds;
    while (remaining > detail::kTimeEpsilon) {
        // The span is cut into frames: 0.05 with a step of 0.02 runs 0.02, 0.02 and 0.01. The
        // clock is not asked, and a quit request does not end the loop.
        const double dt = std::min(step, remaining);
        RunFrame(dt);
        remaining -= dt;
    }
}

void Engine::Step() {
    RunFrame(m_impl->clock->NextFrameDelta(Outlook()));
}

void Engine::Run() {
    while (!m_impl->quitRequested) {
        Step();
    }
}

bool Engine::RunUntil(const std::function<bool()>& done, std::int64_t maxFrames) {
    for (std::int64_t i = 0; i < maxFrames; ++i) {
        // Asked before the quit flag, so a condition met in the very frame that requested the quit
        // still counts.
        if (done()) {
            return true;
        }
        if (m_impl->quitRequested) {
            return false;
        }
        Step();
    }
    // The last frame may have met the condition, so it is asked once more; with maxFrames at 0
    // this is the only check.
    return done();
}

}  // namespace Expo::Platform
