// Scenes: registry of builders, queued loads and unloads, the active scene.
#include <algorithm>
#include <cstdlib>

#include "platform/headless/engine/engine_impl.h"

namespace Expo::Platform {

namespace {

// SceneManager calls reach engine state through this reference, so an engine must exist before
// even a Register call. Without one the process aborts, so callers need no null check.
Engine::Impl& CurrentImpl() {
    Engine* engine = Engine::Current();
    if (engine == nullptr) {
        Log::Error("No engine exists: scenes need a current engine");
        std::abort();
    }
    return engine->impl();
}

}  // namespace

// ---- Scene ----

Scene::Scene(std::shared_ptr<detail::SceneData> data)
    : m_data(data), m_name(data ? data->name : std::string()), m_handle(data ? data->handle : 0) {}

// The handle holds its scene data weakly, so validity means the data still exists, not that the
// scene is usable. While sceneUnloaded is raised, for instance, the passed Scene is still valid
// but isLoaded is already false.
bool Scene::IsValid() const {
    return !m_data.expired();
}

bool Scene::isLoaded() const {
    auto data = m_data.lock();
    return data && data->loaded;
}

// The pointers are borrowed: the scene keeps ownership, so don't store them past a destroy or an
// unload. Roots already marked destroyed are left out, and a handle whose data is gone gives an
// empty list.
std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    if (auto data = m_data.lock()) {
        for (const auto& root : data->roots) {
            if (!root->IsDestroyed()) {
                out.push_back(root.get());
            }
        }
    }
    return out;
}

std::size_t Scene::rootCount() const {
    return GetRootGameObjects().size();
}

// ---- engine side ----

void Engine::Impl::AdvanceSceneOps() {
    // Only the front operation is examined, so operations run strictly in the order they were
    // queued and one call advances at most one of them. A front that isn't ready holds back
    // everything behind it.
    if (sceneOps.empty() || sceneOps.front().readyFrame > frameCount) {
        return;
    }
    SceneOp& front = sceneOps.front();
    // A load needs two steps. Queued in frame 10 it becomes ready in 11, where it only reports
    // progress 0.5 and moves readyFrame to 12; the builder runs in 12. An unload skips this step
    // and can finish in 11.
    if (!front.unload && front.stage == 0) {
        front.stage = 1;
        front.readyFrame = frameCount + 1;
        detail::SceneAccess::SetProgress(*front.op, 0.5f);
        return;
    }
    // Take it off the queue first: listeners may queue further operations.
    SceneOp op = std::move(sceneOps.front());
    sceneOps.pop_front();
    if (op.unload) {
        // The target may have been unloaded by an earlier operation in the queue, such as a Single
        // load. The operation is still marked done and raised, so nobody waiting on it is left
        // hanging.
        if (auto scene = op.target.lock(); scene && scene->loaded) {
            UnloadNow(scene);
        }
        detail::SceneAccess::SetDone(*op.op);
        op.op->completed.Raise(*op.op);
    } else {
        CompleteLoad(op);
    }
}

void Engine::Impl::CompleteLoad(SceneOp& op) {
    auto scene = std::make_shared<detail::SceneData>();
    scene->handle = nextSceneHandle++;
    scene->name = op.name;
    if (op.mode == LoadSceneMode::Single) {
        // UnloadNow erases from scenes, so the loop needs its own copy. Taking it before the new
        // scene is added also keeps the new scene out of the unloading.
        std::vector<std::shared_ptr<detail::SceneData>> old = scenes;
        scenes.push_back(scene);
        // Objects created by OnDestroy of the old scenes land in the new one, not in a dying scene.
        activeScene = scene;
        for (const auto& s : old) {
            UnloadNow(s);
        }
    } else {
        scenes.push_back(scene);
    }
    std::shared_ptr<detail::SceneData> previousTarget = buildScene;
    buildScene = scene;
    BeginBuild();
    std::string buildError;
    // Exceptions are turned into text here so that the steps below always run: the previous build
    // target is put back and BeginBuild gets its matching EndBuild.
    try {
        op.builder(Scene(scene));
    } catch (const std::exception& e) {
        buildError = e.what();
    } catch (...) {
        buildError = "an unknown exception";
    }
    if (!buildError.empty()) {
        Log::Error("Scene '" + op.name + "': its builder threw: " + buildError);
    }
    buildScene = previousTarget;
    EndBuild();
    // A scene whose builder threw a reported error still counts as loaded and keeps whatever the
    // builder had created. Its listeners get sceneLoaded and completed first, then
    // sceneLoadFailed.
    scene->loaded = true;
    // An additive load takes over as active scene only when there is no active scene left.
    if (op.mode == LoadSceneMode::Single || activeScene.expired()) {
        activeScene = scene;
    }
    detail::SceneAccess::SetDone(*op.op);
    sceneLoaded.Raise(Scene(scene), op.mode);
    op.op->completed.Raise(*op.op);
    if (!buildError.empty()) {
        sceneLoadFailed.Raise(op.name, "its builder threw: " + buildError);
    }
}

// The caller must hold its own shared_ptr, not pass an element of scenes, because the first step
// erases that element. The scene leaves the list and loses its loaded flag before any object is
// destroyed, so lookups made from OnDestroy no longer find it.
void Engine::Impl::UnloadNow(const std::shared_ptr<detail::SceneData>& scene) {
    std::erase(scenes, scene);
    scene->loaded = false;
    if (activeScene.lock() == scene) {
        // The longest-loaded remaining scene becomes active, since scenes is kept in load order.
        activeScene = scenes.empty() ? std::weak_ptr<detail::SceneData>() : scenes.front();
    }
    // OnDestroy may create objects in this scene only through an explicit Scene; repeat until empty.
    for (int round = 0; round < 100 && !scene->roots.empty(); ++round) {
        // Destroying a root can change the live list, so each round walks a copy, which also keeps
        // the objects alive until the round ends.
        std::vector<std::shared_ptr<GameObject>> roots = scene->roots;
        for (const auto& root : roots) {
            DestroyObjectNow(*root, false);
        }
    }
    // Roots still present after 100 rounds are dropped here, which bounds an OnDestroy that keeps
    // creating objects.
    scene->roots.clear();
    sceneUnloaded.Raise(Scene(scene));
}

// ---- SceneManager ----

void SceneManager::Register(std::string name, Builder build) {
    // Registering a name again replaces its builder. Loads already queued keep the builder they
    // copied when they were requested.
    CurrentImpl().sceneBuilders.insert_or_assign(std::move(name), std::move(build));
}

bool SceneManager::IsRegistered(std::string_view name) {
    const Engine::Impl& impl = CurrentImpl();
    return impl.sceneBuilders.find(name) != impl.sceneBuilders.end();
}

// An unknown name raises sceneLoadFailed before this call returns null, so listeners run inside
// the caller's stack. Otherwise nothing is built yet: the returned operation is shared with the
// queue entry and completes in a later AdvanceSceneOps.
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    Engine::Impl& impl = CurrentImpl();
    auto it = impl.sceneBuilders.find(name);
    if (it == impl.sceneBuilders.end()) {
        Log::Error("Scene '" + std::string(name) + "' cannot be loaded: no scene of that name is registered");
        impl.sceneLoadFailed.Raise(std::string(name), "no scene of that name is registered");
        return nullptr;
    }
    Engine::Impl::SceneOp op;
    op.op = std::make_shared<AsyncOperation>();
    detail::SceneAccess::SetName(*op.op, std::string(name));
    op.mode = mode;
    op.name = std::string(name);
    op.builder = it->second;
    op.readyFrame = impl.frameCount + 1;
    impl.sceneOps.push_back(op);
    return op.op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
    Engine::Impl& impl = CurrentImpl();
    // Names need not be unique, since the same scene can be loaded additively twice. The first
    // match, the one loaded earliest, is chosen.
    auto it = std::find_if(impl.scenes.begin(), impl.scenes.end(),
                           [&](const auto& s) { return s->loaded && s->name == name; });
    if (it == impl.scenes.end()) {
        return nullptr;
    }
    if (impl.scenes.size() == 1) {
        Log::Warning("Scene '" + std::string(name) + "' is the last loaded scene and cannot be unloaded");
        return nullptr;
    }
    Engine::Impl::SceneOp op;
    op.op = std::make_shared<AsyncOperation>();
    detail::SceneAccess::SetName(*op.op, std::string(name));
    op.unload = true;
    op.name = std::string(name);
    op.target = *it;
    op.readyFrame = impl.frameCount + 1;
    impl.sceneOps.push_back(op);
    return op.op;
}

Scene SceneManager::GetActiveScene() {
    auto active = CurrentImpl().activeScene.lock();
    return active ? Scene(active) : Scene();
}

// The scene must be loaded and in this engine's list, so a handle to an unloaded scene is refused
// and the active scene stays as it was.
bool SceneManager::SetActiveScene(Scene scene) {
    Engine::Impl& impl = CurrentImpl();
    auto data = detail::SceneAccess::Data(scene);
    if (!data || !data->loaded ||
        std::find(impl.scenes.begin(), impl.scenes.end(), data) == impl.scenes.end()) {
        return false;
    }
    impl.activeScene = data;
    return true;
}

Scene SceneManager::GetSceneByName(std::string_view name) {
    for (const auto& s : CurrentImpl().scenes) {
        if (s->loaded && s->name == name) {
            return Scene(s);
        }
    }
    return Scene();
}

std::vector<Scene> SceneManager::GetLoadedScenes() {
    std::vector<Scene> out;
    for (const auto& s : CurrentImpl().scenes) {
        if (s->loaded) {
            out.emplace_back(s);
        }
    }
    return out;
}

std::size_t SceneManager::sceneCount() {
    return GetLoadedScenes().size();
}

Event<Scene, LoadSceneMode>& SceneManager::sceneLoaded() {
    return CurrentImpl().sceneLoaded;
}

Event<Scene>& SceneManager::sceneUnloaded() {
    return CurrentImpl().sceneUnloaded;
}

Event<const std::string&, const std::string&>& SceneManager::sceneLoadFailed() {
    return CurrentImpl().sceneLoadFailed;
}

}  // namespace Expo::Platform
