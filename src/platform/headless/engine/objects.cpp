// Game objects: creation, hierarchy, activation, destruction and search.
#include <algorithm>
#include <cstdlib>

#include "platform/headless/engine/engine_impl.h"

namespace Expo::Platform {

using CA = detail::ComponentAccess;

namespace {

// Aborts rather than returning null, so callers can use the reference without a check.
Engine::Impl& CurrentImpl() {
    Engine* engine = Engine::Current();
    if (engine == nullptr) {
        Log::Error("No engine exists: game objects need a current engine");
        std::abort();
    }
    return engine->impl();
}

// Lists a parent before its children: A with children B and D, where B has child C, gives A, B, C,
// D. The pointers are raw, so they must not be used across a user callback unless turned into
// handles first.
void CollectSubtree(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    for (const auto& child : CA::Children(root)) {
        CollectSubtree(*child, out);
    }
}

// Returns a copy on purpose. A callback may attach or destroy components, which would invalidate a
// loop over the real list, and the copied shared pointers keep each component alive until the loop
// ends. Components added meanwhile are not visited.
std::vector<std::shared_ptr<Component>> Snapshot(GameObject& g) {
    return CA::Components(g);
}

}  // namespace

namespace detail {

void LogCallbackException(const char* what, const std::string& objectName, std::exception_ptr error) {
    try {
        // Rethrowing is the way to learn the type behind an exception_ptr: a std::exception gives
        // its message, anything else is logged without one.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Log::Error(std::string("Exception in ") + what + " of '" + objectName + "': " + e.what());
    } catch (...) {
        Log::Error(std::string("Exception in ") + what + " of '" + objectName + "'");
    }
}

}  // namespace detail

// ---- lifecycle ----

void Engine::Impl::Register(Component& c) {
    // The slot is the index the next push_back will fill, so it has to be taken first.
    CA::Slot(c) = registry.size();
    registry.push_back(&c);
}

// Empties the slot instead of erasing it. Erasing would shift later components away from their
// stored slots and disturb a loop that is walking the registry.
void Engine::Impl::Unregister(Component& c) {
    std::size_t& slot = CA::Slot(c);
    // The last test confirms that the slot still belongs to this component, so a stale index
    // cannot clear another one's entry.
    if (slot != detail::kNoSlot && slot < registry.size() && registry[slot] == &c) {
        registry[slot] = nullptr;
        registryHoles = true;
    }
    slot = detail::kNoSlot;
}

// Closes the gaps in place and keeps the order. For A, null, B, C the slots become 0, 1 and 2 and
// the size drops from 4 to 3. Indices change here, so it must not run while the registry is being
// walked.
void Engine::Impl::CompactRegistry() {
    if (!registryHoles) {
        return;
    }
    std::size_t out = 0;
    for (Component* c : registry) {
        if (c != nullptr) {
            CA::Slot(*c) = out;
            // The write position never passes the read position, so no unread entry is
            // overwritten.
            registry[out++] = c;
        }
    }
    registry.resize(out);
    registryHoles = false;
}

// Brings a component as far as its state allows and may be called repeatedly. Attach, EndBuild and
// RefreshActive all come through here. Awake runs once even for a disabled component, while
// OnEnable needs both the component enabled and its object active.
void Engine::Impl::AwakeAndEnable(Component& c) {
    if (c.IsDestroyed() || CA::Destroying(c)) {
        return;
    }
    if (!CA::Awoken(c)) {
        // Set before the call, so an Awake that leads back here, for instance by toggling its
        // object, does not run twice.
        CA::Awoken(c) = true;
        detail::Guarded("Awake", c, [&] { CA::Awake(c); });
    }
    // Everything is read again because Awake may have disabled or destroyed the component,
    // deactivated its object, or already caused it to be enabled.
    if (CA::Enabled(c) && !CA::Live(c) && c.gameObject().activeInHierarchy() && !c.IsDestroyed() &&
        !CA::Destroying(c)) {
        Enable(c);
    }
}

// Expects a component that is not live. Live is set before OnEnable so that a nested activation
// does not enable it again.
void Engine::Impl::Enable(Component& c) {
    CA::Live(c) = true;
    if (!CA::Started(c) && !CA::StartQueued(c)) {
        CA::StartQueued(c) = true;
        // Queued before OnEnable runs, so components enabled from inside that callback get their
        // place behind this one.
        startQueue.emplace_back(c);
    }
    detail::Guarded("OnEnable", c, [&] { CA::OnEnable(c); });
}

// Clears Live first, so a callback that deactivates the object again does not cause a second
// OnDisable. An entry in startQueue stays there, and so does its StartQueued flag.
void Engine::Impl::Disable(Component& c) {
    CA::Live(c) = false;
    detail::Guarded("OnDisable", c, [&] { CA::OnDisable(c); });
}

// Recomputes the active state after a change of the object's own flag or of its parent, then
// notifies components below it. The work is split into marking the subtree and running callbacks,
// because callbacks may change the tree.
void Engine::Impl::RefreshActive(GameObject& g) {
    GameObject* parent = CA::Parent(g);
    const bool now = g.activeSelf() && (parent == nullptr || parent->activeInHierarchy());
    // Activating an object under an inactive parent ends here: the result is still false, so
    // nothing is called.
    if (now == g.activeInHierarchy()) {
        return;
    }
    // Update the whole subtree first so callbacks see consistent flags.
    std::vector<Ref<GameObject>> changed;
    std::function<void(GameObject&)> mark = [&](GameObject& o) {
        CA::ActiveInHierarchy(o) = now;
        changed.emplace_back(o);
        for (const auto& child : CA::Children(o)) {
            // A child that is switched off itself stays inactive whatever its parent does, so its
            // whole branch is left out.
            if (child->activeSelf() && child->activeInHierarchy() != now) {
                mark(*child);
            }
        }
    };
    mark(g);
    for (const Ref<GameObject>& ref : changed) {
        GameObject* o = ref.get();
        // An earlier callback may have freed this object or begun its destruction.
        if (o == nullptr || CA::GoDestroying(*o)) {
            continue;
        }
        for (const auto& c : Snapshot(*o)) {
            // Components still under construction are left to EndBuild.
            if (c->IsDestroyed() || CA::Destroying(*c) || CA::BuildPending(*c)) {
                continue;
            }
            if (now) {
                // An earlier callback may have switched the object back. The nested RefreshActive
                // has then dealt with it, and acting on the old value would send the wrong
                // callback.
                if (o->activeInHierarchy()) {
                    AwakeAndEnable(*c);
                }
            } else if (!o->activeInHierarchy()) {
                if (CA::Live(*c)) {
                    Disable(*c);
                }
                // Runs for components that were not live too, so a disabled component also loses
                // its tasks when its object goes inactive. Disable alone does not stop tasks.
                StopTasksOf(*c);
            }
        }
    }
}

// Each call needs a matching EndBuild; until then Attach collects components instead of waking
// them.
void Engine::Impl::BeginBuild() {
    ++buildDepth;
}

// The outermost call awakes what was collected, so each Awake can find the other objects and
// components of the finished build. Components on inactive objects stay asleep until RefreshActive
// reaches them.
void Engine::Impl::EndBuild() {
    if (--buildDepth > 0) {
        return;
    }
    // Taken out of the member first, because an Awake may start another build that fills and
    // drains buildPending itself.
    std::vector<Ref<Component>> pending = std::move(buildPending);
    buildPending.clear();
    // All flags are cleared before the first Awake. If that Awake activates an object whose
    // component comes later in the list, RefreshActive can then wake it at once, and the second
    // loop finds it already awoken.
    for (const auto& ref : pending) {
        if (Component* c = ref.get()) {
            CA::BuildPending(*c) = false;
        }
    }
    for (const auto& ref : pending) {
        Component* c = ref.get();
        if (c != nullptr && c->gameObject().activeInHierarchy() && !CA::GoDestroying(c->gameObject())) {
            AwakeAndEnable(*c);
        }
    }
}

void Engine::Impl::QueueDestroy(Object& o) {
    // Stored as a handle, so an entry whose object is freed before the queue runs does no harm.
    destroyQueue.emplace_back(o);
}

// Repeats until the queue is empty, since OnDisable and OnDestroy may call Destroy again; those
// objects go in the same run.
void Engine::Impl::RunDeferredDestruction() {
    while (!destroyQueue.empty()) {
        // Moved to a local list because callbacks may append to destroyQueue, which would
        // invalidate a loop over it.
        std::vector<Ref<Object>> batch = std::move(destroyQueue);
        destroyQueue.clear();
        for (const auto& ref : batch) {
            Object* o = ref.get();
            // A stale handle gives a null pointer, for which both casts yield null, so the entry
            // is skipped.
            if (auto* g = dynamic_cast<GameObject*>(o)) {
                DestroyObjectNow(*g, false);
            } else if (auto* c = dynamic_cast<Component*>(o)) {
                DestroyComponentNow(*c, false);
            }
        }
    }
}

// Removes the object from the list that owns it, either its parent's children or its scene's
// roots, and returns null if it is in neither. The object's scene link stays as it was, so callers
// that move it must update that.
std::shared_ptr<GameObject> Engine::Impl::Detach(GameObject& g) {
    auto take = [&](std::vector<std::shared_ptr<GameObject>>& list) -> std::shared_ptr<GameObject> {
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &g; });
        if (it == list.end()) {
            return nullptr;
        }
        // Taken over before the erase, which would otherwise drop what may be the last owner.
        std::shared_ptr<GameObject> held = std::move(*it);
        list.erase(it);
        return held;
    };
    std::shared_ptr<GameObject> held;
    if (GameObject* parent = CA::Parent(g)) {
        held = take(CA::Children(*parent));
    } else if (auto scene = CA::SceneOf(g).lock()) {
        held = take(scene->roots);
    }
    CA::Parent(g) = nullptr;
    return held;
}

// Tears down a whole subtree in stages: mark it, disable its components, send OnDestroy,
// unregister everything, then detach. Each stage covers the full subtree before the next begins,
// so by the first OnDestroy the components have been through the disabling stage.
void Engine::Impl::DestroyObjectNow(GameObject& g, bool keepMemoryUntilFrameEnd) {
    // Also stops re-entry, as when an OnDestroy destroys its own object again.
    if (g.IsDestroyed() || CA::GoDestroying(g)) {
        return;
    }
    std::vector<GameObject*> subtree;
    CollectSubtree(g, subtree);
    // Handles are made while the raw pointers are still good, before any callback can free
    // something.
    std::vector<Ref<GameObject>> refs(subtree.begin(), subtree.end());
    // Marked before any callback, so that Attach does not wake components added to these objects
    // and RefreshActive passes over them.
    for (GameObject* o : subtree) {
        CA::GoDestroying(*o) = true;
    }
    // NOTE: callbacks below may create or destroy anything; re-read through handles.
    for (const auto& ref : refs) {
        if (GameObject* o = ref.get()) {
            for (const auto& c : Snapshot(*o)) {
                // A component already being destroyed on its own is handled by that call.
                if (c->IsDestroyed() || CA::Destroying(*c)) {
                    continue;
                }
                CA::Destroying(*c) = true;
                if (CA::Live(*c)) {
                    Disable(*c);
                }
                StopTasksOf(*c);
            }
        }
    }
    for (const auto& ref : refs) {
        if (GameObject* o = ref.get()) {
            for (const auto& c : Snapshot(*o)) {
                // A component that never awoke has nothing to undo, so it gets no OnDestroy.
                if (!c->IsDestroyed() && CA::Awoken(*c)) {
                    detail::Guarded("OnDestroy", *c, [&] { CA::OnDestroy(*c); });
                }
            }
        }
    }
    // Collect again: the callbacks may have added children or components.
    subtree.clear();
    CollectSubtree(g, subtree);
    // Children and components added by the callbacks pass through here as well, so none of them
    // leaves a pointer in the registry.
    for (GameObject* o : subtree) {
        CA::GoDestroying(*o) = true;
        for (const auto& c : CA::Components(*o)) {
            CA::Destroying(*c) = true;
            CA::Live(*c) = false;
            StopTasksOf(*c);
            CancelTimers(*c, nullptr);
            Unregister(*c);
            detail::ObjectAccess::MarkDestroyed(*c);
        }
        detail::ObjectAccess::MarkDestroyed(*o);
    }
    // Done last, so callbacks still find the object under its parent and in its scene. Without the
    // graveyard, the memory can be freed when held goes out of scope.
    std::shared_ptr<GameObject> held = Detach(g);
    if (keepMemoryUntilFrameEnd && held) {
        graveyard.push_back(std::move(held));
    }
}

// Follows the same order as DestroyObjectNow for a single component, then takes it out of its
// object's list.
void Engine::Impl::DestroyComponentNow(Component& c, bool keepMemoryUntilFrameEnd) {
    if (c.IsDestroyed() || CA::Destroying(c)) {
        return;
    }
    CA::Destroying(c) = true;
    if (CA::Live(c)) {
        Disable(c);
    }
    StopTasksOf(c);
    if (CA::Awoken(c)) {
        detail::Guarded("OnDestroy", c, [&] { CA::OnDestroy(c); });
    }
    // Repeated because OnDestroy may have started new tasks.
    StopTasksOf(c);
    CancelTimers(c, nullptr);
    Unregister(c);
    detail::ObjectAccess::MarkDestroyed(c);
    auto& list = CA::Components(c.gameObject());
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != list.end()) {
        // Held until the erase is done, so a destructor that runs afterwards finds the list
        // already consistent.
        std::shared_ptr<Component> held = std::move(*it);
        list.erase(it);
        if (keepMemoryUntilFrameEnd) {
            graveyard.push_back(std::move(held));
        }
    }
}

// Picks the build scene, then the active scene, then the first loaded one, and makes a new scene
// if there is none. It therefore does not return null.
std::shared_ptr<detail::SceneData> Engine::Impl::SceneForNewObjects() {
    if (buildScene) {
        return buildScene;
    }
    if (auto active = activeScene.lock()) {
        return active;
    }
    if (!scenes.empty()) {
        // Remembers the fallback so that later objects land in the same scene.
        activeScene = scenes.front();
        return scenes.front();
    }
    auto scene = std::make_shared<detail::SceneData>();
    scene->handle = nextSceneHandle++;
    scene->name = "Untitled";
    scene->loaded = true;
    scenes.push_back(scene);
    activeScene = scene;
    return scene;
}

void Engine::Impl::DestroyEverything() {
    // OnDestroy may create objects; repeat until nothing is left (bounded against runaway creation).
    for (int round = 0; round < 100; ++round) {
        // Collected into a separate list because DestroyObjectNow erases from the roots lists. The
        // shared pointers also keep each root valid if destroying an earlier one takes it along;
        // the second call then returns at once.
        std::vector<std::shared_ptr<GameObject>> roots;
        for (const auto& scene : scenes) {
            roots.insert(roots.end(), scene->roots.begin(), scene->roots.end());
        }
        roots.insert(roots.end(), keptScene->roots.begin(), keptScene->roots.end());
        if (roots.empty()) {
            break;
        }
        for (const auto& root : roots) {
            DestroyObjectNow(*root, false);
        }
    }
}

// ---- GameObject ----

GameObject::GameObject(std::string name) : m_name(std::move(name)) {}

GameObject::~GameObject() = default;

// The parent or the scene owns the new object; the caller gets a plain reference and must not
// delete it.
GameObject& GameObject::Create(std::string name, GameObject* parent) {
    Engine::Impl& impl = CurrentImpl();
    std::shared_ptr<GameObject> object(new GameObject(std::move(name)));
    if (parent != nullptr) {
        object->m_parent = parent;
        object->m_scene = parent->m_scene;
        // Copied directly, without RefreshActive: a new object has no components to notify, and
        // one made under an inactive parent must begin inactive.
        object->m_activeInHierarchy = parent->m_activeInHierarchy;
        parent->m_children.push_back(object);
    } else {
        auto scene = impl.SceneForNewObjects();
        object->m_scene = scene;
        scene->roots.push_back(object);
    }
    return *object;
}

GameObject& GameObject::Create(std::string name, Scene scene) {
    auto data = detail::SceneAccess::Data(scene);
    if (!data) {
        Log::Warning("GameObject '" + name + "' created in the active scene: the given scene does not exist");
        // The cast selects the overload that takes a parent.
        return Create(std::move(name), static_cast<GameObject*>(nullptr));
    }
    // Called for its check alone, so creation without an engine aborts here too.
    CurrentImpl();
    std::shared_ptr<GameObject> object(new GameObject(std::move(name)));
    object->m_scene = data;
    data->roots.push_back(object);
    return *object;
}

// Takes ownership and links the component fully before any callback runs: owner, component list,
// then registry. The Awake and OnEnable calls come last, so they can use their object and its
// other components.
Component& GameObject::Attach(std::shared_ptr<Component> component) {
    Engine::Impl& impl = CurrentImpl();
    // Taken before the pointer is moved into the list.
    Component& c = *component;
    CA::SetOwner(c, this);
    m_components.push_back(std::move(component));
    impl.Register(c);
    if (m_destroying || IsDestroyed()) {
        return c;  // Never awoken; it goes with its object.
    }
    // Waits even on an active object, since the rest of the template is not there yet.
    if (impl.buildDepth > 0) {
        CA::BuildPending(c) = true;
        impl.buildPending.emplace_back(c);
        return c;
    }
    // On an inactive object the component stays asleep until RefreshActive activates it.
    if (m_activeInHierarchy) {
        impl.AwakeAndEnable(c);
    }
    return c;
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) {
        return;
    }
    // Stored even when a parent is inactive, so the choice takes effect once that parent becomes
    // active.
    m_activeSelf = active;
    if (IsDestroyed()) {
        return;
    }
    CurrentImpl().RefreshActive(*this);
}

GameObject* GameObject::GetChild(std::size_t index) const {
    return index < m_children.size() ? m_children[index].get() : nullptr;
}

// Moves the object with its whole subtree. The checks come before any change, so a refused call
// leaves the hierarchy as it was.
void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    if (parent == m_parent || IsDestroyed()) {
        return;
    }
    // Walks up from the new parent. With A above B above C, putting A under C visits C, B and then
    // A, which is refused because it would cut a closed loop off from the scene.
    for (GameObject* p = parent; p != nullptr; p = p->m_parent) {
        if (p == this) {
            Log::Error("Cannot parent '" + m_name + "' under itself or one of its children");
            return;
        }
    }
    Engine::Impl& impl = CurrentImpl();
    // The world pose has to be read while the old parent is still linked.
    const glm::vec3 worldPosition = m_transform.position();
    const glm::quat worldRotation = m_transform.rotation();
    const glm::vec3 worldScale = m_transform.lossyScale();
    std::shared_ptr<GameObject> self = impl.Detach(*this);
    if (!self) {
        // The object was in no owning list, so its own shared pointer is used to keep it alive
        // during the move.
        self = std::static_pointer_cast<GameObject>(shared_from_this());
    }
    // An object that loses its parent becomes a root of the scene it was already in; one that
    // gains a parent takes over that parent's scene.
    std::weak_ptr<detail::SceneData> scene = m_scene;
    if (parent != nullptr) {
        m_parent = parent;
        scene = parent->m_scene;
        parent->m_children.push_back(self);
    } else if (auto data = m_scene.lock()) {
        data->roots.push_back(self);
    }
    // Every object stores its own scene link, so the descendants must be updated too.
    std::vector<GameObject*> subtree;
    CollectSubtree(*this, subtree);
    for (GameObject* o : subtree) {
        o->m_scene = scene;
    }
    if (worldPositionStays) {
        m_transform.SetPosition(worldPosition);
        m_transform.SetRotation(worldRotation);
        const glm::vec3 parentScale = parent ? parent->m_transform.lossyScale() : glm::vec3(1);
        // The local scale is the world scale divided by the parent's: 2 under a parent of 4
        // becomes 0.5. A parent scale of 0 has no quotient, so the world value is kept.
        auto safeDiv = [](float a, float b) { return b == 0.0f ? a : a / b; };
        m_transform.SetLocalScale({safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                                   safeDiv(worldScale.z, parentScale.z)});
    }
    // Left until the end, because callbacks may look at the new parent, scene and position.
    impl.RefreshActive(*this);
}

Scene GameObject::scene() const {
    auto data = m_scene.lock();
    return data ? Scene(data) : Scene();
}

// Looks at direct children only, inactive ones included. If several share a name, the first in
// child order wins.
GameObject* GameObject::FindChild(std::string_view name) const {
    for (const auto& child : m_children) {
        if (child->m_name == name && !child->IsDestroyed()) {
            return child.get();
        }
    }
    return nullptr;
}

// Goes down one level per segment: "Body/Arm" looks for Body among the children, then for Arm
// among Body's. Doubled, leading and trailing slashes give empty segments, which are skipped.
GameObject* GameObject::FindByPath(std::string_view path) const {
    const GameObject* current = this;
    while (!path.empty() && current != nullptr) {
        const std::size_t slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        // The test is needed because npos + 1 wraps to 0, which would start the same path over
        // again.
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (segment.empty()) {
            continue;
        }
        current = current->FindChild(segment);
    }
    // A path with no real segment leaves current at this object, which is reported as not found.
    return const_cast<GameObject*>(current == this ? nullptr : current);
}

void GameObject::SendTriggerEnter(Collider& other) {
    for (const auto& c : Snapshot(*this)) {
        // Tests for Awoken and not for Live, so disabled components also receive the message. Each
        // is checked just before its turn, since an earlier callback may have destroyed it.
        if (CA::Awoken(*c) && !c->IsDestroyed()) {
            detail::Guarded("OnTriggerEnter", m_name, [&] { CA::OnTriggerEnter(*c, other); });
        }
    }
}

void GameObject::SendTriggerExit(Collider& other) {
    for (const auto& c : Snapshot(*this)) {
        // Disabled components are told of the exit as well, in line with SendTriggerEnter.
        if (CA::Awoken(*c) && !c->IsDestroyed()) {
            detail::Guarded("OnTriggerExit", m_name, [&] { CA::OnTriggerExit(*c, other); });
        }
    }
}

namespace {

// Visits every object of the loaded scenes and the kept objects, pre-order, until visit returns false.
bool ForEachObject(bool includeInactive, const std::function<bool(GameObject&)>& visit) {
    Engine::Impl& impl = CurrentImpl();
    std::function<bool(GameObject&)> walk = [&](GameObject& o) {
        // True means carry on with the next sibling. Leaving out the children is right here,
        // because nothing below an inactive object is active.
        if (o.IsDestroyed() || (!includeInactive && !o.activeInHierarchy())) {
            return true;
        }
        if (!visit(o)) {
            return false;
        }
        // Walks the real child list, so visit must not create, move or immediately destroy
        // objects.
        for (const auto& child : CA::Children(o)) {
            if (!walk(*child)) {
                return false;
            }
        }
        return true;
    };
    std::vector<std::shared_ptr<detail::SceneData>> scenes = impl.scenes;
    // Kept objects come last, so an object in a loaded scene is found before a kept one of the
    // same name.
    scenes.push_back(impl.keptScene);
    for (const auto& scene : scenes) {
        for (const auto& root : scene->roots) {
            if (!walk(*root)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

// Without a slash, the name may match at any depth. With one, the first segment must name a root
// and the rest is followed downwards. Inactive objects are not returned.
GameObject* GameObject::Find(std::string_view nameOrPath) {
    GameObject* found = nullptr;
    const std::size_t slash = nameOrPath.find('/');
    if (slash == std::string_view::npos) {
        ForEachObject(false, [&](GameObject& o) {
            if (o.m_name == nameOrPath) {
                found = &o;
            }
            return found == nullptr;
        });
        return found;
    }
    std::string_view path = nameOrPath;
    // Reading the first character is valid because a slash was found, so the text is not empty.
    // "/Ui/Menu" becomes root name "Ui" and rest "Menu"; "/Ui" matches roots alone.
    if (path.front() == '/') {
        path.remove_prefix(1);
    }
    const std::size_t first = path.find('/');
    const std::string_view rootName = path.substr(0, first);
    const std::string_view rest =
        first == std::string_view::npos ? std::string_view() : path.substr(first + 1);
    ForEachObject(false, [&](GameObject& o) {
        if (o.m_parent == nullptr && o.m_name == rootName) {
            GameObject* candidate = rest.empty() ? &o : o.FindByPath(rest);
            // FindByPath also returns inactive objects, so the result is checked here. If it does
            // not qualify, the search goes on with other roots of the same name.
            if (candidate != nullptr && candidate->activeInHierarchy()) {
                found = candidate;
            }
        }
        return found == nullptr;
    });
    return found;
}

// Returns the first active match in the walk's order, or null.
GameObject* GameObject::FindWithTag(std::string_view tag) {
    GameObject* found = nullptr;
    ForEachObject(false, [&](GameObject& o) {
        if (o.m_tag == tag) {
            found = &o;
        }
        return found == nullptr;
    });
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> found;
    ForEachObject(false, [&](GameObject& o) {
        if (o.m_tag == tag) {
            found.push_back(&o);
        }
        // Continues after a match, unlike FindWithTag, to collect them all.
        return true;
    });
    return found;
}

// A false from visit ends the entire walk, not just the current object. Disabled components are
// visited too. The real component lists are walked, so visit must not attach components or destroy
// them immediately.
void ForEachComponent(bool includeInactive, const std::function<bool(Component&)>& visit) {
    ForEachObject(includeInactive, [&](GameObject& o) {
        for (const auto& c : CA::Components(o)) {
            if (!c->IsDestroyed() && !visit(*c)) {
                return false;
            }
        }
        return true;
    });
}

// ---- destruction ----

void Destroy(GameObject* object) {
    // The pending flag makes repeated calls harmless: the object is queued once.
    if (object == nullptr || object->IsDestroyed() || CA::GoDestroyPending(*object)) {
        return;
    }
    // Until RunDeferredDestruction reaches it, the object stays in the hierarchy and keeps its
    // active state.
    CA::GoDestroyPending(*object) = true;
    CurrentImpl().QueueDestroy(*object);
}

void Destroy(GameObject& object) {
    Destroy(&object);
}

void Destroy(Component* component) {
    if (component == nullptr || component->IsDestroyed() || CA::DestroyPending(*component)) {
        return;
    }
    // Separate from the object's own flag, so a component and its object can both be queued;
    // whichever is handled second finds its target already gone.
    CA::DestroyPending(*component) = true;
    CurrentImpl().QueueDestroy(*component);
}

void Destroy(Component& component) {
    Destroy(&component);
}

// Runs the callbacks inside this call. The memory is kept in the graveyard, so the caller's
// reference does not dangle as soon as it returns.
void DestroyImmediate(GameObject& object) {
    CurrentImpl().DestroyObjectNow(object, true);
}

void DestroyImmediate(Component& component) {
    CurrentImpl().DestroyComponentNow(component, true);
}

// Applies to the whole tree: the call climbs to the root first, because a child cannot be kept
// while its parent goes with the scene.
void DontDestroyOnLoad(GameObject& object) {
    Engine::Impl& impl = CurrentImpl();
    GameObject* root = &object;
    while (root->parent() != nullptr) {
        root = root->parent();
    }
    if (root->IsDestroyed() || CA::SceneOf(*root).lock() == impl.keptScene) {
        return;
    }
    // Has to come before the scene links change, since Detach uses them to find the list that owns
    // the root.
    std::shared_ptr<GameObject> held = impl.Detach(*root);
    if (!held) {
        return;
    }
    impl.keptScene->roots.push_back(held);
    std::vector<GameObject*> subtree;
    CollectSubtree(*root, subtree);
    for (GameObject* o : subtree) {
        CA::SceneOf(*o) = impl.keptScene;
    }
}

// ---- templates ----

void Templates::Register(std::string name, Template::Builder build) {
    Engine::Impl& impl = CurrentImpl();
    Template t(name, std::move(build));
    // Registering a name again replaces the earlier builder; objects already made from it are not
    // touched.
    impl.templates.insert_or_assign(std::move(name), std::move(t));
}

bool Templates::Exists(std::string_view name) {
    Engine::Impl& impl = CurrentImpl();
    return impl.templates.find(name) != impl.templates.end();
}

Template Templates::Get(std::string_view name) {
    Engine::Impl& impl = CurrentImpl();
    auto it = impl.templates.find(name);
    // An unknown name gives an empty Template, which tests as false.
    return it == impl.templates.end() ? Template() : it->second;
}

// Builds the object with its components asleep, then lets EndBuild wake them. Inside another build
// they keep waiting, so the returned object may not have awoken yet.
GameObject& Instantiate(const Template& source, GameObject* parent) {
    Engine::Impl& impl = CurrentImpl();
    impl.BeginBuild();
    GameObject& root = GameObject::Create(source.name(), parent);
    // An empty template still produces a bare object.
    if (source) {
        // An exception is caught here, so EndBuild is reached and the depth stays balanced. The
        // partly built object is still returned.
        detail::Guarded("template builder", source.name(), [&] { source.builder()(root); });
    }
    impl.EndBuild();
    return root;
}

GameObject* Instantiate(std::string_view templateName, GameObject* parent) {
    // A local value, so a builder that registers the same name again does not replace the template
    // being used.
    Template t = Templates::Get(templateName);
    if (!t) {
        Log::Error("No template named '" + std::string(templateName) + "'");
        return nullptr;
    }
    return &Instantiate(t, parent);
}

}  // namespace Expo::Platform
