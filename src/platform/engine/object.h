// Game objects, their transforms and hierarchy, named templates, destruction and
// search over the loaded scenes.
//
// Rules:
// - Objects are owned by the engine: roots by their scene, children by their parent.
//   Hold Ref<GameObject> (or a plain pointer for the current call only).
// - Activation is hierarchical: an object is active in the hierarchy when it and all
//   its parents are active. Changing it runs Awake/OnEnable or OnDisable on the
//   components of every affected object, parent before children (flags are updated
//   for the whole subtree first).
// - Destroy is deferred to the end of the frame; the object and its subtree keep
//   working until then. Destruction runs OnDisable on every enabled component of the
//   subtree, then OnDestroy on every awoken one, then handles read null.
// - Names are not unique; lookups return the first match in child order.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene.h"

namespace Expo::Platform {

class GameObject;

// Position, rotation and scale of a game object relative to its parent; forward is +Z, up +Y.
class Transform {
public:
    explicit Transform(GameObject& owner) : m_owner(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return m_owner; }  // The object this transform belongs to.
    Transform* parent() const;                          // Parent's transform, or null for a root.
    void SetParent(Transform* parent, bool worldPositionStays = true);  // See GameObject::SetParent.
    std::size_t childCount() const;                                     // Number of direct children.
    Transform* GetChild(std::size_t index) const;  // Direct child by index, or null when out of range.
    Transform* Find(std::string_view path) const;  // Descendant by "A/B/C" path, or null.

    glm::vec3 localPosition() const { return m_localPosition; }  // Position in the parent's space.
    void SetLocalPosition(glm::vec3 p) { m_localPosition = p; }  // Sets the position in the parent's space.
    glm::quat localRotation() const { return m_localRotation; }  // Rotation relative to the parent.
    void SetLocalRotation(glm::quat r) { m_localRotation = r; }  // Sets the rotation relative to the parent.
    glm::vec3 localScale() const { return m_localScale; }        // Scale relative to the parent.
    void SetLocalScale(glm::vec3 s) { m_localScale = s; }        // Sets the scale relative to the parent.
    glm::vec3 localEulerAngles() const;                          // Local rotation as Euler angles in degrees.
    void SetLocalEulerAngles(glm::vec3 degrees);  // Sets the local rotation from Euler degrees.

    glm::vec3 position() const;              // World position.
    void SetPosition(glm::vec3 world);       // Moves to a world position.
    glm::quat rotation() const;              // World rotation.
    void SetRotation(glm::quat world);       // Sets the world rotation.
    glm::vec3 eulerAngles() const;           // World rotation as Euler angles in degrees.
    void SetEulerAngles(glm::vec3 degrees);  // Sets the world rotation from Euler degrees.
    glm::vec3 lossyScale() const;            // Approximate world scale (product of scales).

    glm::vec3 forward() const;  // World +Z of this transform.
    glm::vec3 right() const;    // World +X of this transform.
    glm::vec3 up() const;       // World +Y of this transform.

    glm::mat4 localToWorldMatrix() const;                        // Maps local points to world points.
    glm::mat4 worldToLocalMatrix() const;                        // Maps world points to local points.
    glm::vec3 TransformPoint(glm::vec3 local) const;             // Local point to world.
    glm::vec3 InverseTransformPoint(glm::vec3 world) const;      // World point to local.
    glm::vec3 TransformDirection(glm::vec3 local) const;         // Local direction to world (rotation only).
    glm::vec3 InverseTransformDirection(glm::vec3 world) const;  // World direction to local (rotation only).

    void Translate(glm::vec3 worldDelta);                               // Moves by a world-space offset.
    void Rotate(glm::vec3 degrees);                                     // Rotates by local Euler degrees.
    void LookAt(glm::vec3 worldTarget, glm::vec3 worldUp = {0, 1, 0});  // Turns forward towards a point.

private:
    GameObject& m_owner;
    glm::vec3 m_localPosition{0, 0, 0};
    glm::quat m_localRotation{1, 0, 0, 0};
    glm::vec3 m_localScale{1, 1, 1};
};

class GameObject : public Object {
public:
    // Creates an object in the active scene (in the scene being built while a scene builder
    // runs), or as the last child of parent.
    static GameObject& Create(std::string name, GameObject* parent = nullptr);
    static GameObject& Create(std::string name,
                              Scene scene);  // Creates a root object in the given loaded scene.
    ~GameObject() override;

    const std::string& name() const { return m_name; }                    // Object name (not unique).
    void SetName(std::string name) { m_name = std::move(name); }          // Renames the object.
    const std::string& tag() const { return m_tag; }                      // Tag; "Untagged" by default.
    void SetTag(std::string tag) { m_tag = std::move(tag); }              // Sets the tag.
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }  // Tag equals.

    bool activeSelf() const { return m_activeSelf; }                // Own active flag.
    bool activeInHierarchy() const { return m_activeInHierarchy; }  // Active with all parents.
    void SetActive(
        bool active);  // Sets the own flag; runs the activation rules when the effective state changes.

    Transform& transform() { return m_transform; }                // Position and hierarchy.
    const Transform& transform() const { return m_transform; }    // Position and hierarchy.
    GameObject* parent() const { return m_parent; }               // Parent object, or null for a root.
    std::size_t childCount() const { return m_children.size(); }  // Number of direct children.
    GameObject* GetChild(std::size_t index) const;                // Direct child by index, or null.
    // Moves under parent (null: root of this object's scene); keeps the world pose if asked.
    // Refused (logged) when parent is this object or one of its descendants.
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    Scene scene() const;  // The scene this object belongs to.

    GameObject* FindChild(std::string_view name) const;   // Direct child with this name, or null.
    GameObject* FindByPath(std::string_view path) const;  // Descendant by "Canvas/Panel/Button", or null.

    template <class T, class... A>
    T& AddComponent(
        A&&... args);  // Attaches a new T (constructed from args) and runs Awake/OnEnable if active.
    template <class T>
    T* GetComponent() const;  // First component of type T (or derived), or null.
    template <class T>
    std::vector<T*> GetComponents() const;  // All components of type T, in order.
    template <class T>
    T* GetComponentInChildren(
        bool includeInactive = false) const;  // On this object or a descendant, depth first.
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;  // Same, all of them.
    template <class T>
    T* GetComponentInParent() const;  // On this object or the nearest parent that has one.
    std::vector<Component*> GetAllComponents() const { return GetComponents<Component>(); }  // In order.

    bool IsDestroyPending() const {
        return m_destroyPending;
    }  // Destroy was called; it happens at frame end.

    // Calls OnTriggerEnter/Exit on every awoken component of this object (enabled or not).
    void SendTriggerEnter(Collider& other);  // Trigger contact began.
    void SendTriggerExit(Collider& other);   // Trigger contact ended.

    static GameObject* Find(
        std::string_view nameOrPath);  // First active object by name or root path, or null.
    static GameObject* FindWithTag(std::string_view tag);  // First active object with this tag, or null.
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);  // Every active one.

private:
    friend class Transform;
    friend struct detail::ComponentAccess;
    friend struct detail::ObjectAccess;

    explicit GameObject(std::string name);
    Component& Attach(std::shared_ptr<Component> component);
    template <class T>
    void CollectInChildren(bool includeInactive, std::vector<T*>& out, bool firstOnly) const;

    std::string m_name;
    std::string m_tag = "Untagged";
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    bool m_destroyPending = false;
    bool m_destroying = false;
    GameObject* m_parent = nullptr;
    std::weak_ptr<detail::SceneData> m_scene;
    std::vector<std::shared_ptr<GameObject>> m_children;
    std::vector<std::shared_ptr<Component>> m_components;
    Transform m_transform{*this};
};

// Destroys the object (with its subtree) at the end of the frame. Null is ignored.
void Destroy(GameObject* object);
void Destroy(GameObject& object);    // Same.
void Destroy(Component* component);  // Destroys one component at the end of the frame; null is ignored.
void Destroy(Component& component);  // Same.
void DestroyImmediate(GameObject& object);    // Destroys now (same callbacks); prefer Destroy.
void DestroyImmediate(Component& component);  // Destroys now (same callbacks); prefer Destroy.
void DontDestroyOnLoad(GameObject& object);   // Keeps the object's root across single scene loads.

// A named builder of an object tree. The engine creates the root (named after the template)
// and the builder fills it; components are awoken after the builder returns.
class Template {
public:
    using Builder = std::function<void(GameObject& root)>;
    Template() = default;  // An empty template.
    Template(std::string name, Builder build)
        : m_name(std::move(name)), m_build(std::move(build)) {}            // Named builder.
    const std::string& name() const { return m_name; }                     // Template name.
    explicit operator bool() const { return static_cast<bool>(m_build); }  // Has a builder.
    const Builder& builder() const { return m_build; }                     // The builder.

private:
    std::string m_name;
    Builder m_build;
};

// The current engine's registry of named templates.
class Templates {
public:
    static void Register(std::string name, Template::Builder build);  // Adds or replaces a template.
    static bool Exists(std::string_view name);                        // A template has this name.
    static Template Get(std::string_view name);                       // The template, or an empty one.
};

GameObject& Instantiate(const Template& source, GameObject* parent = nullptr);  // Builds a fresh tree.
GameObject* Instantiate(std::string_view templateName,
                        GameObject* parent = nullptr);  // Null (logged) if unknown.

// Visits components over the loaded scenes and the kept-across-loads objects, in order,
// until visit returns false.
void ForEachComponent(bool includeInactive, const std::function<bool(Component&)>& visit);

template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    T* found = nullptr;
    ForEachComponent(includeInactive, [&](Component& c) {
        found = dynamic_cast<T*>(&c);
        return found == nullptr;
    });
    return found;
}  // First component of type T on an active object (or any object), or null.

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> found;
    ForEachComponent(includeInactive, [&](Component& c) {
        if (auto* t = dynamic_cast<T*>(&c)) {
            found.push_back(t);
        }
        return true;
    });
    return found;
}  // Every component of type T on active objects (or all objects).

// ---- templates ----

template <class T, class... A>
T& GameObject::AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    auto component = std::make_shared<T>(std::forward<A>(args)...);
    T& ref = *component;
    Attach(std::move(component));
    return ref;
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : m_components) {
        if (c->IsDestroyed()) {
            continue;
        }
        if (auto* t = dynamic_cast<T*>(c.get())) {
            return t;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : m_components) {
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) {
            out.push_back(t);
        }
    }
    return out;
}

template <class T>
void GameObject::CollectInChildren(bool includeInactive, std::vector<T*>& out, bool firstOnly) const {
    if (!includeInactive && !m_activeInHierarchy) {
        return;
    }
    for (const auto& c : m_components) {
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) {
            out.push_back(t);
            if (firstOnly) {
                return;
            }
        }
    }
    for (const auto& child : m_children) {
        child->CollectInChildren(includeInactive, out, firstOnly);
        if (firstOnly && !out.empty()) {
            return;
        }
    }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(includeInactive, out, true);
    return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(includeInactive, out, false);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* o = this; o != nullptr; o = o->m_parent) {
        if (T* t = o->GetComponent<T>()) {
            return t;
        }
    }
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return m_gameObject->GetComponent<T>();
}

}  // namespace Expo::Platform
