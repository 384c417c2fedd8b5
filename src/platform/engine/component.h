// Component: behaviour attached to a game object, called by the engine.
//
// Lifecycle rules:
// - Awake runs once, when the component exists on an object that is active in the
//   hierarchy: at AddComponent, or when the object first becomes active (a component
//   added to an inactive object waits). Objects built by a scene or template builder are
//   awoken after the whole builder has run, in creation order.
// - OnEnable runs right after Awake when the component is enabled, and again whenever it
//   becomes both enabled and active in the hierarchy; OnDisable whenever it stops being so
//   (SetEnabled(false), the object or a parent deactivated, destruction).
// - Start runs once, in the Start phase of the first frame after the first OnEnable,
//   before the component's first FixedUpdate/Update/LateUpdate. A component disabled
//   before that phase starts when it is next enabled.
// - Update, FixedUpdate and LateUpdate run for started components that are enabled and
//   active in the hierarchy, in creation order.
// - Destruction (Destroy) happens at the end of the frame: OnDisable if it was enabled,
//   then OnDestroy if it was ever awoken. Until then the component works as before.
// - Deactivating the game object stops the component's tasks; disabling the component
//   does not. Delayed calls (Invoke) survive both and die with the component.
// - Callbacks that throw are logged; the frame goes on.
// Constructors run before the component is attached: use Awake for set-up that needs
// the game object.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/ref.h"
#include "platform/engine/task.h"

namespace Expo::Platform {

class Collider;  // Provided with the physics components.
class GameObject;
class Transform;

namespace detail {
struct ComponentAccess;
}

class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *m_gameObject; }  // The object this is attached to.
    Transform& transform() const;                             // The object's transform.
    const std::string& name() const;                          // The object's name.

    bool enabled() const { return m_enabled; }  // Own enabled flag.
    void SetEnabled(bool enabled);    // Runs OnEnable/OnDisable when this changes the effective state.
    bool isActiveAndEnabled() const;  // Enabled, awoken and the object active in the hierarchy.

    template <class T>
    T* GetComponent() const;  // First component of type T on the same object, or null.

    // Delayed calls owned by this component (scaled time; they run in the timer phase).
    void Invoke(std::string name, std::function<void()> fn,
                double delaySeconds);  // Calls fn once after the delay.
    void InvokeRepeating(
        std::string name, std::function<void()> fn, double delaySeconds,
        double intervalSeconds);               // After the delay, then every interval (<= 0: every frame).
    void CancelInvoke(std::string_view name);  // Cancels every pending call with this name.
    void CancelInvoke();                       // Cancels every pending call of this component.
    bool IsInvoking(std::string_view name) const;  // A call with this name is pending.
    bool IsInvoking() const;                       // Any call of this component is pending.

    // Tasks owned by this component.
    Coroutine StartCoroutine(
        Task task);  // Runs the task to its first wait; empty when the object is inactive.
    void StopCoroutine(const Coroutine& task);  // Stops one task of this component without resuming it.
    void StopAllCoroutines();                   // Stops every task of this component.

protected:
    Component() = default;

    virtual void Awake() {}        // Once, when first active (see the rules above).
    virtual void OnEnable() {}     // Became enabled and active.
    virtual void Start() {}        // Once, before the first update.
    virtual void FixedUpdate() {}  // Every fixed step.
    virtual void Update() {}       // Every frame.
    virtual void LateUpdate() {}   // Every frame, after tasks resumed.
    virtual void OnDisable() {}    // Stopped being enabled and active.
    virtual void OnDestroy() {}    // Being destroyed (only if it was awoken).
    virtual void OnTriggerEnter(Collider& other) { (void)other; }       // A trigger contact began.
    virtual void OnTriggerExit(Collider& other) { (void)other; }        // A trigger contact ended.
    virtual void OnApplicationFocus(bool hasFocus) { (void)hasFocus; }  // The app gained or lost focus.
    virtual void OnApplicationPause(bool paused) { (void)paused; }      // The app was paused or resumed.
    virtual void OnApplicationQuit() {}                                 // The app is quitting.

private:
    friend class GameObject;
    friend struct detail::ComponentAccess;

    GameObject* m_gameObject = nullptr;
    std::size_t m_registryIndex = static_cast<std::size_t>(-1);  // Slot in the engine's update list.
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_live = false;  // OnEnable ran and OnDisable has not.
    bool m_started = false;
    bool m_startQueued = false;
    bool m_buildPending = false;  // Added inside a builder; awoken when the builder ends.
    bool m_destroyPending = false;
    bool m_destroying = false;
};

}  // namespace Expo::Platform
