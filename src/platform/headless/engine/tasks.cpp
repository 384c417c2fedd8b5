// Task scheduling: waits, resumption and stopping.
#include <algorithm>

#include "platform/headless/engine/engine_impl.h"

namespace Expo::Platform {

using detail::TaskRecord;

namespace detail {

namespace {

// Shared first half of the Suspend functions: it stores what to resume and the frame in which the
// wait began. A null record means the coroutine has no scheduler entry; false tells the caller
// that nothing was registered, so it must not touch the record.
bool Register(TaskRecord* record, std::coroutine_handle<> h, TaskRecord::Wait wait) {
    if (record == nullptr) {
        Log::Error("A task awaited an engine wait without being started by StartCoroutine");
        return false;
    }
    record->wait = wait;
    record->resumePoint = h;
    record->waitFrame = record->engine->frameCount;
    return true;
}

}  // namespace

bool SuspendNextFrame(TaskRecord* record, std::coroutine_handle<> h) {
    return Register(record, h, TaskRecord::Wait::NextFrame);
}

bool SuspendSeconds(TaskRecord* record, std::coroutine_handle<> h, double seconds) {
    if (!Register(record, h, TaskRecord::Wait::Seconds)) {
        return false;
    }
    // Negative durations count as zero. At time 10.0 a wait of 0.5 sets waitUntil to 10.5; a wait
    // of zero still lasts until a later frame, because RunTaskPhase also compares waitFrame.
    record->waitUntil = record->engine->time + std::max(0.0, seconds);
    return true;
}

bool SuspendEndOfFrame(TaskRecord* record, std::coroutine_handle<> h) {
    if (!Register(record, h, TaskRecord::Wait::EndOfFrame)) {
        return false;
    }
    const Engine::Impl& engine = *record->engine;
    // Once this frame's waiters have run (or between frames) the next frame's end is meant.
    record->waitFrame =
        engine.endOfFrameDoneFrame >= engine.frameCount ? engine.frameCount + 1 : engine.frameCount;
    return true;
}

bool SuspendCondition(TaskRecord* record, std::coroutine_handle<> h, std::function<bool()> resumeWhen) {
    if (!Register(record, h, TaskRecord::Wait::Condition)) {
        return false;
    }
    record->condition = std::move(resumeWhen);
    return true;
}

bool SuspendCallback(TaskRecord* record, std::coroutine_handle<> h, std::shared_ptr<CallbackSlotBase> slot) {
    if (!Register(record, h, TaskRecord::Wait::Callback)) {
        return false;
    }
    record->slot = std::move(slot);
    return true;
}

}  // namespace detail

TaskState Coroutine::state() const {
    return m_record ? m_record->state : TaskState::Stopped;
}

namespace {

// Dropping the condition and the slot also releases whatever they captured, so an ended or resumed
// task doesn't keep those objects alive.
void ClearWait(TaskRecord& r) {
    r.wait = TaskRecord::Wait::None;
    r.condition = nullptr;
    r.slot.reset();
    r.resumePoint = {};
}

// Callers must set a final state first. The handle is taken out of the record before destroy, so a
// nested call from a local's destructor finds no root and can't destroy the frame twice.
void DestroyFrame(TaskRecord& r) {
    ClearWait(r);
    if (r.root) {
        // NOTE: destroying the frame runs destructors of the task's locals, which may call
        // back into the engine; the record is already marked ended.
        Task::Handle root = std::exchange(r.root, {});
        root.destroy();
    }
}

bool OwnerAlive(const TaskRecord& r) {
    auto owner = r.owner.lock();
    return owner && !owner->IsDestroyed();
}

}  // namespace

// The task runs at once, inside this call, up to its first suspension. The promise needs its
// record before that, because the engine waits register through it, and the record must already be
// in tasks so that StopTasksOf can find it while it runs.
std::shared_ptr<TaskRecord> Engine::Impl::StartTask(Component& owner, Task task) {
    auto record = std::make_shared<TaskRecord>();
    record->engine = this;
    record->owner = owner.weak_from_this();
    record->ownerPtr = &owner;
    record->root = task.Release();
    record->root.promise().record = record.get();
    record->resumePoint = record->root;
    tasks.push_back(record);
    Resume(record);
    return record;
}

void Engine::Impl::Resume(const std::shared_ptr<TaskRecord>& record) {
    TaskRecord& r = *record;
    // The resume point can differ from the root when a nested coroutine is the one waiting. It is
    // copied out before ClearWait erases it, and clearing comes before resume so that a new wait
    // registered by the task survives.
    std::coroutine_handle<> point = r.resumePoint;
    ClearWait(r);
    r.executing = true;
    point.resume();
    r.executing = false;
    // A stop requested during the run wins over the outcome: even a task that ran to its end or
    // threw is recorded as Stopped, and its exception is not logged.
    if (r.stopRequested) {
        r.state = TaskState::Stopped;
        DestroyFrame(r);
        return;
    }
    if (r.root.done()) {
        // The promise lives inside the coroutine frame, so the exception must be read before
        // DestroyFrame.
        std::exception_ptr error = r.root.promise().exception;
        if (error) {
            r.state = TaskState::Failed;
            std::string what = "unknown exception";
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            // The owner may have been destroyed while the task ran, so its name is read only after
            // the liveness check.
            const std::string owner = OwnerAlive(r) ? r.ownerPtr->name() : std::string("?");
            Log::Error("Task of '" + owner + "' failed: " + what);
        } else {
            r.state = TaskState::Succeeded;
        }
        DestroyFrame(r);
        return;
    }
    // The task suspended without registering a wait, so no phase would ever resume it. Stopping it
    // keeps it from staying in the list forever.
    if (r.wait == TaskRecord::Wait::None) {
        Log::Error("A task suspended on something that is not an engine wait; it is stopped");
        r.state = TaskState::Stopped;
        DestroyFrame(r);
    }
}

void Engine::Impl::StopTask(TaskRecord& record) {
    if (record.state != TaskState::Running) {
        return;
    }
    if (record.executing) {
        record.stopRequested = true;  // Destroyed once it suspends; its frame is on the stack now.
        return;
    }
    record.state = TaskState::Stopped;
    DestroyFrame(record);
}

void Engine::Impl::StopTasksOf(const Component& owner) {
    // Destroying a frame can run code that starts or stops tasks, so the loop uses a copy. The raw
    // ownerPtr is only compared here, not dereferenced.
    std::vector<std::shared_ptr<TaskRecord>> snapshot = tasks;
    for (const auto& r : snapshot) {
        if (r->ownerPtr == &owner) {
            StopTask(*r);
        }
    }
}

// Works on a snapshot, so tasks started during the phase wait for a later one; StartTask has
// already run their first step. The state is checked again for each record because an earlier task
// may have stopped it.
void Engine::Impl::RunTaskPhase() {
    std::vector<std::shared_ptr<TaskRecord>> snapshot = tasks;
    for (const auto& record : snapshot) {
        TaskRecord& r = *record;
        if (r.state != TaskState::Running || r.executing) {
            continue;
        }
        if (!OwnerAlive(r)) {
            StopTask(r);
            continue;
        }
        bool ready = false;
        switch (r.wait) {
            // The strict comparison keeps a task that awaits again during this phase from being
            // resumed twice in one frame.
            case TaskRecord::Wait::NextFrame:
                ready = frameCount > r.waitFrame;
                break;
            case TaskRecord::Wait::Seconds:
                ready = frameCount > r.waitFrame && time + detail::kTimeEpsilon >= r.waitUntil;
                break;
            case TaskRecord::Wait::Condition:
                if (frameCount > r.waitFrame) {
                    try {
                        ready = r.condition();
                    } catch (const std::exception& e) {
                        Log::Error("Task of '" + r.ownerPtr->name() +
                                   "' failed in its wait condition: " + e.what());
                        r.state = TaskState::Failed;
                        DestroyFrame(r);
                        continue;
                    }
                }
                break;
            // No frame check here: a callback that has already fired lets the task go on in the
            // same frame.
            case TaskRecord::Wait::Callback:
                ready = r.slot && r.slot->ready;
                break;
            // End-of-frame waits belong to RunEndOfFrameWaiters and are passed over here.
            case TaskRecord::Wait::EndOfFrame:
            case TaskRecord::Wait::None:
                break;
        }
        if (ready) {
            Resume(record);
        }
    }
}

void Engine::Impl::RunEndOfFrameWaiters() {
    // Set before any task resumes, so a task that awaits the end of frame again in this loop gets
    // the next frame. Setting it afterwards would give it the current frame number.
    endOfFrameDoneFrame = frameCount;
    std::vector<std::shared_ptr<TaskRecord>> snapshot = tasks;
    for (const auto& record : snapshot) {
        TaskRecord& r = *record;
        if (r.state != TaskState::Running || r.executing || r.wait != TaskRecord::Wait::EndOfFrame ||
            r.waitFrame > frameCount) {
            continue;
        }
        if (!OwnerAlive(r)) {
            StopTask(r);
            continue;
        }
        Resume(record);
    }
}

// Stopping a task only changes its state and frees its frame; the record stays in tasks until this
// removes it.
void Engine::Impl::PruneTasks() {
    std::erase_if(tasks, [](const std::shared_ptr<TaskRecord>& r) { return r->state != TaskState::Running; });
}

}  // namespace Expo::Platform
