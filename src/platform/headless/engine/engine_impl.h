// Internals of the headless engine, shared by its source files only.
#pragma once

#include <chrono>
#include <coroutine>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"

namespace Expo::Platform {
namespace detail {

inline constexpr double kTimeEpsilon = 1e-9;
// Marks a component that holds no registry slot. Unregister stores it after clearing the slot, so
// a second call finds nothing to clear.
inline constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

// Both destroy routines call MarkDestroyed after OnDestroy has run, so that callback still sees
// its component as not destroyed.
struct ObjectAccess {
    static void MarkDestroyed(Object& o) { o.m_destroyed = true; }
    static std::vector<std::shared_ptr<GameObject>>& Children(GameObject& g) { return g.m_children; }
};

// The engine owns this through scenes or keptScene, while game objects refer back to it weakly. An
// object without a parent is owned by roots; one with a parent is owned by that parent's child
// list instead. Detach relies on an object being in one of these lists at a time.
struct SceneData {
    std::uint64_t handle = 0;
    std::string name;
    bool loaded = false;
    std::vector<std::shared_ptr<GameObject>> roots;
};

struct SceneAccess {
    // Gives null once the scene's data has been freed, so callers have to test the result.
    static std::shared_ptr<SceneData> Data(const Scene& s) { return s.m_data.lock(); }
    static void SetName(AsyncOperation& op, std::string name) { op.m_sceneName = std::move(name); }
    static void SetProgress(AsyncOperation& op, float p) { op.m_progress = p; }
    static void SetDone(AsyncOperation& op) {
        op.m_progress = 1;
        op.m_done = true;
    }
};

struct TaskRecord {
    enum class Wait { None, NextFrame, Seconds, EndOfFrame, Condition, Callback };

    Engine::Impl* engine = nullptr;
    // Weak, so a waiting task does not keep its component alive.
    std::weak_ptr<Object> owner;
    // Carries no lifetime information; owner is what can tell whether the component still exists.
    Component* ownerPtr = nullptr;
    Task::Handle root;
    std::coroutine_handle<> resumePoint;
    TaskState state = TaskState::Running;
    Wait wait = Wait::None;
    std::int64_t waitFrame = 0;
    double waitUntil = 0;
    std::function<bool()> condition;
    std::shared_ptr<CallbackSlotBase> slot;
    bool executing = false;
    bool stopRequested = false;
};

struct Timer {
    std::uint64_t seq = 0;
    // Weak, so a pending timer does not keep its component alive.
    std::weak_ptr<Object> owner;
    Component* ownerPtr = nullptr;
    std::string name;
    std::function<void()> fn;
    double due = 0;
    double interval = 0;
    bool repeating = false;
    bool cancelled = false;
    std::int64_t notBeforeFrame = 0;
};

struct IoRegistry final : SubscriptionTarget {
    struct Entry {
        // Has no default value, so whoever makes an Entry must set it.
        std::uint64_t id;
        std::function<void()> poll;
        std::function<bool()> busy;
        bool removed = false;
    };
    // Entries are shared pointers, so a holder of a copy keeps an entry and its functions alive
    // even after it leaves the list.
    std::vector<std::shared_ptr<Entry>> entries;
    std::uint64_t nextId = 1;

    void Unsubscribe(std::uint64_t id) override;
    bool Contains(std::uint64_t id) const override;
};

// Calls the protected callbacks and reaches the private state of components and objects.
struct ComponentAccess {
    static void Awake(Component& c) { c.Awake(); }
    static void OnEnable(Component& c) { c.OnEnable(); }
    static void Start(Component& c) { c.Start(); }
    static void FixedUpdate(Component& c) { c.FixedUpdate(); }
    static void Update(Component& c) { c.Update(); }
    static void LateUpdate(Component& c) { c.LateUpdate(); }
    static void OnDisable(Component& c) { c.OnDisable(); }
    static void OnDestroy(Component& c) { c.OnDestroy(); }
    static void OnTriggerEnter(Component& c, Collider& o) { c.OnTriggerEnter(o); }
    static void OnTriggerExit(Component& c, Collider& o) { c.OnTriggerExit(o); }
    static void OnApplicationFocus(Component& c, bool v) { c.OnApplicationFocus(v); }
    static void OnApplicationPause(Component& c, bool v) { c.OnApplicationPause(v); }
    static void OnApplicationQuit(Component& c) { c.OnApplicationQuit(); }

    static Component& C(Component& c) { return c; }
    // Set just before Awake runs and not reset by the destroy routines. It gates OnDestroy and the
    // trigger messages, so a component that never awoke receives neither.
    static bool& Awoken(Component& c) { return c.m_awoken; }
    // Tells that OnEnable has been delivered and OnDisable has not. Enabled is the component's own
    // setting and can be true while Live is false, for example on an inactive object.
    static bool& Live(Component& c) { return c.m_live; }
    static bool& Started(Component& c) { return c.m_started; }
    // Keeps a component that is disabled and enabled again before its Start from entering
    // startQueue twice.
    static bool& StartQueued(Component& c) { return c.m_startQueued; }
    // Set while the component waits for the outermost EndBuild. RefreshActive skips such
    // components so that they do not awake halfway through a build.
    static bool& BuildPending(Component& c) { return c.m_buildPending; }
    // Set when Destroy queues the component, whereas Destroying is set when teardown begins. The
    // destroy routines test Destroying and not this flag, so DestroyImmediate still works on a
    // queued component.
    static bool& DestroyPending(Component& c) { return c.m_destroyPending; }
    static bool& Destroying(Component& c) { return c.m_destroying; }
    static bool Enabled(const Component& c) { return c.m_enabled; }
    // Index of the component in Engine::Impl::registry, or kNoSlot. It must follow the component
    // whenever the registry is compacted.
    static std::size_t& Slot(Component& c) { return c.m_registryIndex; }
    // Must run before any callback, since AwakeAndEnable asks the component for its game object.
    static void SetOwner(Component& c, GameObject* g) { c.m_gameObject = g; }

    // A cached value: the object's own active flag combined with its parent's cached value.
    // RefreshActive keeps it right after either one changes.
    static bool& ActiveInHierarchy(GameObject& g) { return g.m_activeInHierarchy; }
    static bool& GoDestroyPending(GameObject& g) { return g.m_destroyPending; }
    static bool& GoDestroying(GameObject& g) { return g.m_destroying; }
    // Not owning. Parents own children through shared pointers, so an owning link upwards would
    // form a cycle that is never freed.
    static GameObject*& Parent(GameObject& g) { return g.m_parent; }
    static std::weak_ptr<SceneData>& SceneOf(GameObject& g) { return g.m_scene; }
    static std::vector<std::shared_ptr<GameObject>>& Children(GameObject& g) { return g.m_children; }
    static std::vector<std::shared_ptr<Component>>& Components(GameObject& g) { return g.m_components; }
};

void LogCallbackException(const char* what, const std::string& objectName, std::exception_ptr error);

// Runs a user callback; an exception is logged and does not escape.
template <class F>
void Guarded(const char* what, const std::string& objectName, F&& fn) {
    try {
        fn();
    } catch (...) {
        LogCallbackException(what, objectName, std::current_exception());
    }
}

// Same for a component's callback; the name is looked up only when something was thrown.
template <class F>
void Guarded(const char* what, const Component& component, F&& fn) {
    try {
        fn();
    } catch (...) {
        // Reads the component after its callback has run, so the caller must keep it alive for the
        // whole call, even if the callback destroys it.
        LogCallbackException(what, component.name(), std::current_exception());
    }
}

}  // namespace detail

// Holds the engine's whole state. The object tree owns components, while registry only points at
// them, so a component must be unregistered before its memory goes. Work that would disturb a
// running loop waits in a queue: Start calls in startQueue, destruction in destroyQueue and
// freshly built components in buildPending.
struct Engine::Impl {
    using CA = detail::ComponentAccess;
    enum class Phase { Idle, Io, Start, Fixed, Timers, Update, Tasks, EndOfFrame, Destroy };

    explicit Impl(Engine& owner, std::unique_ptr<Clock> c, EngineOptions o);

    Engine& engine;
    EngineOptions options;
    std::unique_ptr<Clock> clock;

    // Time.
    double time = 0;
    double deltaTime = 0;
    double unscaledTime = 0;
    double unscaledDeltaTime = 0;
    double fixedTime = 0;
    double timeScale = 1;
    std::int64_t frameCount = 0;
    bool inFixedStep = false;
    std::chrono::steady_clock::time_point startedAt = std::chrono::steady_clock::now();
    Phase phase = Phase::Idle;
    bool quitRequested = false;
    bool shuttingDown = false;

    // Components and objects.
    std::vector<Component*> registry;  // Update order; null slots are compacted at frame end.
    // Set when Unregister empties a slot, so CompactRegistry returns at once when nothing was
    // removed.
    bool registryHoles = false;
    // Uses handles, since a component can be destroyed while it waits for its Start.
    std::vector<Ref<Component>> startQueue;
    std::vector<Ref<Object>> destroyQueue;
    std::vector<std::shared_ptr<Object>> graveyard;  // Destroyed now, freed at frame end.
    // Counts nested builds. If a template's builder instantiates another template, the depth goes
    // 1, 2, 1, 0, and components awake only at the final 0.
    int buildDepth = 0;
    // Kept in order of attachment, which becomes the order of their Awake calls.
    std::vector<Ref<Component>> buildPending;
    // While set, it takes new root objects in place of the active scene.
    std::shared_ptr<detail::SceneData> buildScene;

    // Timers and tasks.
    std::vector<std::shared_ptr<detail::Timer>> timers;
    std::uint64_t nextTimerSeq = 1;
    bool inTimerPhase = false;
    std::vector<std::shared_ptr<detail::TaskRecord>> tasks;
    std::int64_t endOfFrameDoneFrame = 0;

    // Scenes and templates.
    struct SceneOp {
        std::shared_ptr<AsyncOperation> op;
        bool unload = false;
        LoadSceneMode mode = LoadSceneMode::Single;
        std::string name;
        SceneManager::Builder builder;
        std::weak_ptr<detail::SceneData> target;
        std::int64_t readyFrame = 0;  // First frame in which it may advance.
        int stage = 0;
    };
    std::vector<std::shared_ptr<detail::SceneData>> scenes;  // Loaded, in load order.
    // Kept apart from scenes, so code that must reach every object has to add it by hand, as
    // ForEachObject and DestroyEverything do. Both use it without a null test.
    std::shared_ptr<detail::SceneData> keptScene;
    // Weak, so it lapses when its scene is freed; SceneForNewObjects then chooses another.
    std::weak_ptr<detail::SceneData> activeScene;
    std::uint64_t nextSceneHandle = 1;
    std::map<std::string, SceneManager::Builder, std::less<>> sceneBuilders;
    // The transparent comparison lets a lookup take a string_view without building a string.
    std::map<std::string, Template, std::less<>> templates;
    std::deque<SceneOp> sceneOps;
    Event<Scene, LoadSceneMode> sceneLoaded;
    Event<Scene> sceneUnloaded;
    Event<const std::string&, const std::string&> sceneLoadFailed;

    // I/O and hooks.
    std::shared_ptr<detail::IoRegistry> io = std::make_shared<detail::IoRegistry>();
    std::shared_ptr<MainThreadQueue> posted = std::make_shared<MainThreadQueue>();
    Event<double> fixedSystems;
    Event<> endOfFrameHooks;

    // Lifecycle (objects.cpp).
    void Register(Component& c);
    void Unregister(Component& c);
    void CompactRegistry();
    void AwakeAndEnable(Component& c);
    void Enable(Component& c);
    void Disable(Component& c);
    void RefreshActive(GameObject& g);
    void BeginBuild();
    void EndBuild();
    void QueueDestroy(Object& o);
    void RunDeferredDestruction();
    // With keepMemoryUntilFrameEnd, the owning pointer moves to graveyard, so code further up the
    // call stack can still touch the object.
    void DestroyObjectNow(GameObject& g, bool keepMemoryUntilFrameEnd);
    void DestroyComponentNow(Component& c, bool keepMemoryUntilFrameEnd);
    // Hands ownership to the caller. Dropping the result may free the object and everything below
    // it.
    std::shared_ptr<GameObject> Detach(GameObject& g);
    std::shared_ptr<detail::SceneData> SceneForNewObjects();
    void DestroyEverything();

    // Timers (component.cpp).
    void RunTimers();
    // Destruction passes null for the name, since it has to drop the owner's timers whatever they
    // are called.
    void CancelTimers(const Component& owner, const std::string_view* name);
    bool HasTimers(const Component& owner, const std::string_view* name) const;

    // Tasks (tasks.cpp).
    std::shared_ptr<detail::TaskRecord> StartTask(Component& owner, Task task);
    void Resume(const std::shared_ptr<detail::TaskRecord>& record);
    void StopTask(detail::TaskRecord& record);
    void StopTasksOf(const Component& owner);
    void RunTaskPhase();
    void RunEndOfFrameWaiters();
    void PruneTasks();

    // Scenes (scenes.cpp).
    void AdvanceSceneOps();
    void CompleteLoad(SceneOp& op);
    void UnloadNow(const std::shared_ptr<detail::SceneData>& scene);
};

}  // namespace Expo::Platform
