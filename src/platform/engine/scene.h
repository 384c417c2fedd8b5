// Scenes: builders registered by name, asynchronous single and additive loads,
// unloads, the active scene and load/unload notifications.
//
// Rules:
// - A load or unload is queued and runs over frames in the end-of-frame phase, one
//   operation at a time in request order. A load shows progress 0.5 in the frame after
//   the request and completes one frame later; an unload completes in the frame after
//   the request.
// - Completing a single load first unloads every other loaded scene (their objects are
//   destroyed now, OnDisable then OnDestroy, except objects kept with
//   DontDestroyOnLoad; sceneUnloaded is raised for each), then runs the builder (objects
//   it creates go into the new scene and are awoken after it returns), makes the new
//   scene active, raises sceneLoaded and then the operation's completed event.
// - An additive load keeps the other scenes and the active scene.
// - Unloading destroys the scene's objects the same way and raises sceneUnloaded; when
//   it was active, the first remaining loaded scene becomes active.
// - A fresh engine has one empty loaded scene, "Untitled", so objects can be created
//   before any load.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/event.h"

namespace Expo::Platform {

class GameObject;

namespace detail {
struct SceneData;
struct SceneAccess;
}  // namespace detail

enum class LoadSceneMode { Single, Additive };

// Value handle of a scene; stays safe to copy and query after the scene is unloaded.
class Scene {
public:
    Scene() = default;  // Refers to no scene (invalid).
    explicit Scene(std::shared_ptr<detail::SceneData> data);

    const std::string& name() const { return m_name; }    // Scene name (kept after unload).
    std::uint64_t handle() const { return m_handle; }     // Unique per loaded instance; 0 when invalid.
    bool IsValid() const;                                 // Refers to a scene that still exists.
    bool isLoaded() const;                                // Its load completed and it is not unloaded.
    std::vector<GameObject*> GetRootGameObjects() const;  // Its root objects, in order (empty when invalid).
    std::size_t rootCount() const;                        // Number of root objects.
    bool operator==(const Scene& other) const { return m_handle == other.m_handle; }  // Same instance.

private:
    friend struct detail::SceneAccess;
    std::weak_ptr<detail::SceneData> m_data;
    std::string m_name;
    std::uint64_t m_handle = 0;
};

// Progress of a scene load or unload.
class AsyncOperation {
public:
    float progress() const { return m_progress; }                 // 0..1; 1 when done.
    bool isDone() const { return m_done; }                        // The operation has completed.
    const std::string& sceneName() const { return m_sceneName; }  // Scene it loads or unloads.
    Event<AsyncOperation&> completed;  // Raised once, when done (after sceneLoaded/sceneUnloaded).

private:
    friend struct detail::SceneAccess;
    std::string m_sceneName;
    float m_progress = 0;
    bool m_done = false;
};

// The current engine's scenes (every call needs a current engine).
class SceneManager {
public:
    using Builder = std::function<void(Scene scene)>;

    static void Register(std::string name, Builder build);  // Adds or replaces the builder of a scene name.
    static bool IsRegistered(std::string_view name);        // A builder exists for this name.

    // Queues a load; null (and a log line) when the name is not registered.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    // Queues an unload of the first loaded scene with this name; null when none is loaded
    // or it is the last loaded scene.
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);

    static Scene GetActiveScene();                       // Scene new objects go into.
    static bool SetActiveScene(Scene scene);             // False when the scene is not loaded.
    static Scene GetSceneByName(std::string_view name);  // First loaded scene with this name, or invalid.
    static std::vector<Scene>
    GetLoadedScenes();                // Loaded scenes in load order (kept objects' scene excluded).
    static std::size_t sceneCount();  // Number of loaded scenes.

    static Event<Scene, LoadSceneMode>& sceneLoaded();  // A load completed.
    static Event<Scene>& sceneUnloaded();               // A scene was unloaded.
    // A load could not happen or went wrong: (scene name, why). Raised when the name is not
    // registered (at the call) and when the builder throws (the scene stays, half built).
    static Event<const std::string&, const std::string&>& sceneLoadFailed();
};

}  // namespace Expo::Platform
