// Tasks that run across frames: C++20 coroutines owned by a component.
//
//     Task Splash::Run() {
//         co_await Seconds(14);
//         auto reply = AwaitCallback<HttpResponse>(
//             [request](std::function<void(HttpResponse)> done) { Http::Transport().Send(request, done); });
//         HttpResponse r = co_await std::move(reply);
//         co_await LoadNext();  // a nested Task
//     }
//     m_run = StartCoroutine(Run());
//
// Rules:
// - StartCoroutine runs the task at once up to its first suspension; later it is resumed
//   by the engine only (never from inside a wait), in the frame phase of its wait:
//   NextFrame, Seconds, Until, While and AwaitCallback resume in the task phase,
//   EndOfFrame in the end-of-frame phase.
// - Destroying the owner, deactivating its game object, StopCoroutine and
//   StopAllCoroutines destroy the coroutine frame without resuming it: code after the
//   pending co_await never runs. Disabling the component does not stop its tasks.
//   Stopping a task from inside itself (directly, or by destroying or deactivating its
//   owner) takes effect at its next wait.
// - An exception escaping a task is logged and ends that task (state Failed); inside a
//   nested task it is rethrown at the parent's co_await first.
// - Only the awaitables below may be awaited (plus nested Tasks).
// - NOTE: construct an AwaitCallback as a named local and co_await it; GCC 12 destroys a
//   temporary awaitable built from a capturing lambda inside the co_await expression twice.
// - Prefer member-function or free-function coroutines; a lambda coroutine's captures live
//   in the lambda object, not in the coroutine frame.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace Expo::Platform {

class Component;

enum class TaskState {
    Running,    // Started and not yet ended.
    Succeeded,  // Ran to its end.
    Stopped,    // Stopped from outside (StopCoroutine, owner destroyed or deactivated) or never started.
    Failed,     // An exception escaped it.
};

namespace detail {
struct TaskRecord;
struct CallbackSlotBase {
    virtual ~CallbackSlotBase() = default;
    bool ready = false;
};
// Registering a wait; false when the coroutine is not running under the engine (then it
// continues at once and the failure is logged).
bool SuspendNextFrame(TaskRecord* record, std::coroutine_handle<> h);
bool SuspendSeconds(TaskRecord* record, std::coroutine_handle<> h, double seconds);
bool SuspendEndOfFrame(TaskRecord* record, std::coroutine_handle<> h);
bool SuspendCondition(TaskRecord* record, std::coroutine_handle<> h, std::function<bool()> resumeWhen);
bool SuspendCallback(TaskRecord* record, std::coroutine_handle<> h, std::shared_ptr<CallbackSlotBase> slot);
}  // namespace detail

// A coroutine that returns nothing. Lazy: it runs once started or awaited.
class [[nodiscard]] Task {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        detail::TaskRecord* record = nullptr;  // Shared by a root task and the tasks it awaits.
        std::coroutine_handle<> continuation;  // The awaiting parent, if nested.
        std::exception_ptr exception;

        Task get_return_object() noexcept { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept {
                std::coroutine_handle<> next = h.promise().continuation;
                return next ? next : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { exception = std::current_exception(); }
    };

    Task() = default;  // An empty task; starting it does nothing.
    explicit Task(Handle h) : m_handle(h) {}
    Task(Task&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Destroy();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    ~Task() { Destroy(); }

    bool Valid() const { return static_cast<bool>(m_handle); }  // Holds a coroutine frame.
    Handle Release() noexcept {
        return std::exchange(m_handle, {});
    }  // Hands the frame over (to the engine).

    auto operator co_await() && noexcept {
        struct Awaiter {
            Handle child;
            bool await_ready() const noexcept { return !child || child.done(); }
            Handle await_suspend(Handle parent) noexcept {
                child.promise().record = parent.promise().record;
                child.promise().continuation = parent;
                return child;
            }
            void await_resume() {
                if (child && child.promise().exception) {
                    std::rethrow_exception(child.promise().exception);
                }
            }
        };
        return Awaiter{m_handle};
    }  // Runs the nested task inside the awaiting one; resumes the parent when it ends.

private:
    void Destroy() {
        if (m_handle) {
            m_handle.destroy();
            m_handle = {};
        }
    }
    Handle m_handle;
};

// Handle of a started task, for StopCoroutine and for reading its end state.
class Coroutine {
public:
    Coroutine() = default;                                            // Refers to no task.
    TaskState state() const;                                          // Stopped for an empty handle.
    bool IsRunning() const { return state() == TaskState::Running; }  // Not yet ended.
    explicit operator bool() const { return m_record != nullptr; }    // Refers to a task.

private:
    friend class Component;
    explicit Coroutine(std::shared_ptr<detail::TaskRecord> record) : m_record(std::move(record)) {}
    std::shared_ptr<detail::TaskRecord> m_record;
};

// Resume in the task phase of the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Task::Handle h) { return detail::SuspendNextFrame(h.promise().record, h); }
    void await_resume() const noexcept {}
};

// Resume in the task phase of the first later frame whose scaled time is at least `seconds` on.
struct Seconds {
    explicit Seconds(double s) : seconds(s) {}  // Wait `s` seconds of scaled time (at least one frame).
    double seconds;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Task::Handle h) { return detail::SuspendSeconds(h.promise().record, h, seconds); }
    void await_resume() const noexcept {}
};

// Resume in the end-of-frame phase of this frame (or of the next one when it has already passed).
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Task::Handle h) { return detail::SuspendEndOfFrame(h.promise().record, h); }
    void await_resume() const noexcept {}
};

// Continue at once if the predicate holds; otherwise test it in each task phase and resume when it holds.
struct Until {
    explicit Until(std::function<bool()> p) : predicate(std::move(p)) {}  // Wait until p() is true.
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    bool await_suspend(Task::Handle h) { return detail::SuspendCondition(h.promise().record, h, predicate); }
    void await_resume() const noexcept {}
};

// Continue at once if the predicate is false; otherwise resume in the first task phase where it is false.
struct While {
    explicit While(std::function<bool()> p) : predicate(std::move(p)) {}  // Wait while p() is true.
    std::function<bool()> predicate;
    bool await_ready() const { return !predicate(); }
    bool await_suspend(Task::Handle h) {
        return detail::SuspendCondition(h.promise().record, h, [p = predicate] { return !p(); });
    }
    void await_resume() const noexcept {}
};

// Bridge from a callback API: `start` receives `done`; the task resumes with done's value in
// the first task phase after done was called (on the main thread). Calling done again, or after
// the task or its owner is gone, does nothing.
template <class T>
class AwaitCallback {
public:
    using Done = std::function<void(T)>;
    explicit AwaitCallback(std::function<void(Done)> start) : m_start(std::move(start)) {}  // See above.

    bool await_ready() const noexcept { return false; }
    bool await_suspend(Task::Handle h) {
        m_slot = std::make_shared<Slot>();
        std::weak_ptr<Slot> weak = m_slot;
        Done done = [weak](T value) {
            if (auto slot = weak.lock(); slot && !slot->ready) {
                slot->value.emplace(std::move(value));
                slot->ready = true;
            }
        };
        const bool suspended = detail::SuspendCallback(h.promise().record, h, m_slot);
        m_start(std::move(done));
        return suspended;
    }
    T await_resume() {
        if (!m_slot->value) {
            throw std::logic_error("AwaitCallback resumed without a result");
        }
        return std::move(*m_slot->value);
    }

private:
    struct Slot : detail::CallbackSlotBase {
        std::optional<T> value;
    };
    std::function<void(Done)> m_start;
    std::shared_ptr<Slot> m_slot;
};

// The same bridge for callbacks without a value.
template <>
class AwaitCallback<void> {
public:
    using Done = std::function<void()>;
    explicit AwaitCallback(std::function<void(Done)> start) : m_start(std::move(start)) {}  // See above.

    bool await_ready() const noexcept { return false; }
    bool await_suspend(Task::Handle h) {
        m_slot = std::make_shared<detail::CallbackSlotBase>();
        std::weak_ptr<detail::CallbackSlotBase> weak = m_slot;
        Done done = [weak] {
            if (auto slot = weak.lock()) {
                slot->ready = true;
            }
        };
        const bool suspended = detail::SuspendCallback(h.promise().record, h, m_slot);
        m_start(std::move(done));
        return suspended;
    }
    void await_resume() const noexcept {}

private:
    std::function<void(Done)> m_start;
    std::shared_ptr<detail::CallbackSlotBase> m_slot;
};

}  // namespace Expo::Platform
