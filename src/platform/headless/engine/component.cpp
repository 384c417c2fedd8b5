// Components: enabling, delayed calls and task ownership.
#include <algorithm>

#include "platform/headless/engine/engine_impl.h"

namespace Expo::Platform {

using CA = detail::ComponentAccess;

namespace {

Engine::Impl* CurrentImplOrNull() {
    Engine* engine = Engine::Current();
    return engine ? &engine->impl() : nullptr;
}

}  // namespace

Component::~Component() {
    // Safety net for components freed without going through destruction (engine teardown
    // always destroys them first).
    if (m_registryIndex != detail::kNoSlot) {
        if (Engine::Impl* impl = CurrentImplOrNull()) {
            impl->Unregister(*this);
        }
    }
}

Transform& Component::transform() const {
    return m_gameObject->transform();
}

const std::string& Component::name() const {
    return m_gameObject->name();
}

bool Component::isActiveAndEnabled() const {
    return m_live;
}

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) {
        return;
    }
    // The flag is stored even when no transition follows: for a component not yet awoken, on an
    // inactive object or during destruction, only m_enabled changes.
    m_enabled = enabled;
    Engine::Impl* impl = CurrentImplOrNull();
    if (impl == nullptr || IsDestroyed() || m_destroying || m_buildPending) {
        return;
    }
    if (enabled) {
        if (m_awoken && !m_live && m_gameObject->activeInHierarchy()) {
            impl->Enable(*this);
        }
    } else if (m_live) {
        impl->Disable(*this);
    }
}

// ---- delayed calls ----

void Component::Invoke(std::string name, std::function<void()> fn, double delaySeconds) {
    Engine::Impl* impl = CurrentImplOrNull();
    if (impl == nullptr || IsDestroyed()) {
        return;
    }
    auto timer = std::make_shared<detail::Timer>();
    timer->seq = impl->nextTimerSeq++;
    timer->owner = weak_from_this();
    timer->ownerPtr = this;
    timer->name = std::move(name);
    timer->fn = std::move(fn);
    // Due times follow scaled engine time, so a time scale of 0 holds waiting timers back; a
    // negative delay counts as 0.
    timer->due = impl->time + std::max(0.0, delaySeconds);
    // A timer added by a timer callback waits for the next frame; otherwise a callback that
    // invokes itself without delay would keep RunTimers looping forever.
    timer->notBeforeFrame = impl->inTimerPhase ? impl->frameCount + 1 : impl->frameCount;
    impl->timers.push_back(std::move(timer));
}

void Component::InvokeRepeating(std::string name, std::function<void()> fn, double delaySeconds,
                                double intervalSeconds) {
    // Invoke's own guard is repeated here, because after an early return there timers.back() would
    // be another timer or none at all.
    Engine::Impl* impl = CurrentImplOrNull();
    if (impl == nullptr || IsDestroyed()) {
        return;
    }
    Invoke(std::move(name), std::move(fn), delaySeconds);
    impl->timers.back()->repeating = true;
    impl->timers.back()->interval = intervalSeconds;
}

void Component::CancelInvoke(std::string_view name) {
    if (Engine::Impl* impl = CurrentImplOrNull()) {
        impl->CancelTimers(*this, &name);
    }
}

void Component::CancelInvoke() {
    if (Engine::Impl* impl = CurrentImplOrNull()) {
        impl->CancelTimers(*this, nullptr);
    }
}

bool Component::IsInvoking(std::string_view name) const {
    Engine::Impl* impl = CurrentImplOrNull();
    return impl != nullptr && impl->HasTimers(*this, &name);
}

bool Component::IsInvoking() const {
    Engine::Impl* impl = CurrentImplOrNull();
    return impl != nullptr && impl->HasTimers(*this, nullptr);
}

// A null name matches every timer of the owner. RunTimers holds its own reference to the timer it
// is running, so a callback can cancel its own timer without freeing the function being executed.
void Engine::Impl::CancelTimers(const Component& owner, const std::string_view* name) {
    std::erase_if(timers, [&](const std::shared_ptr<detail::Timer>& t) {
        if (t->ownerPtr == &owner && (name == nullptr || t->name == *name)) {
            t->cancelled = true;
            return true;
        }
        return false;
    });
}

bool Engine::Impl::HasTimers(const Component& owner, const std::string_view* name) const {
    return std::any_of(timers.begin(), timers.end(), [&](const std::shared_ptr<detail::Timer>& t) {
        return !t->cancelled && t->ownerPtr == &owner && (name == nullptr || t->name == *name);
    });
}

// Runs due timers one at a time, earliest due first and then in order of creation. The list is
// searched anew after each call because a callback may add or cancel timers. kTimeEpsilon keeps
// rounding in the summed time from delaying a timer by a frame.
void Engine::Impl::RunTimers() {
    inTimerPhase = true;
    for (;;) {
        std::shared_ptr<detail::Timer> next;
        for (const auto& t : timers) {
            if (t->cancelled || t->notBeforeFrame > frameCount || t->due > time + detail::kTimeEpsilon) {
                continue;
            }
            if (!next || t->due < next->due || (t->due == next->due && t->seq < next->seq)) {
                next = t;
            }
        }
        if (!next) {
            break;
        }
        // Locking the owner keeps it alive during the callback; a timer whose owner is gone is
        // dropped without running.
        auto owner = next->owner.lock();
        if (!owner || owner->IsDestroyed()) {
            next->cancelled = true;
            std::erase(timers, next);
            continue;
        }
        // The timer is removed or rescheduled before its callback runs, so a one-shot no longer
        // counts for IsInvoking inside its own call, and a repeating one can cancel itself.
        if (!next->repeating) {
            next->cancelled = true;
            std::erase(timers, next);
        } else if (next->interval > 0) {
            // Adding to the old due time keeps the rhythm and makes up missed calls: due 1.0,
            // interval 0.5 and time 2.0 give three calls in this frame and leave 2.5.
            next->due += next->interval;
        } else {
            // Without an interval the timer runs once per frame; notBeforeFrame keeps the loop
            // from picking it again now.
            next->due = time;
            next->notBeforeFrame = frameCount + 1;
        }
        detail::Guarded("Invoke", *next->ownerPtr, next->fn);
    }
    inTimerPhase = false;
}

// ---- tasks ----

Coroutine Component::StartCoroutine(Task task) {
    Engine::Impl* impl = CurrentImplOrNull();
    if (!task.Valid() || impl == nullptr) {
        return Coroutine();
    }
    // m_enabled is not asked: a disabled component can start a coroutine as long as its object is
    // active.
    if (IsDestroyed() || m_destroying || !m_gameObject->activeInHierarchy()) {
        Log::Warning("Coroutine not started: game object '" + name() + "' is inactive or destroyed");
        return Coroutine();
    }
    return Coroutine(impl->StartTask(*this, std::move(task)));
}

void Component::StopCoroutine(const Coroutine& task) {
    if (!task.m_record) {
        return;
    }
    // A handle passed to another component does not let that component stop the task: it keeps
    // running and a warning is logged.
    if (task.m_record->ownerPtr != this) {
        Log::Warning("StopCoroutine: the task belongs to another component than '" + name() + "'");
        return;
    }
    if (Engine::Impl* impl = CurrentImplOrNull()) {
        impl->StopTask(*task.m_record);
    }
}

void Component::StopAllCoroutines() {
    if (Engine::Impl* impl = CurrentImplOrNull()) {
        impl->StopTasksOf(*this);
    }
}

}  // namespace Expo::Platform
