// Engine-owned objects and weak handles to them.
//
// The engine owns every game object and component (shared_ptr inside the
// engine). Everything else refers to them through Ref<T>, which reads as null
// once the object has been destroyed, even if the memory is still around.
#pragma once

#include <concepts>
#include <cstddef>
#include <memory>

namespace Expo::Platform {

namespace detail {
struct ObjectAccess;
}

// Base of GameObject and Component: something the engine owns and destroys.
class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    bool IsDestroyed() const {
        return m_destroyed;
    }  // Destruction has run (OnDestroy done); handles read null.

protected:
    Object() = default;

private:
    friend struct detail::ObjectAccess;
    bool m_destroyed = false;
};

// Weak handle to an engine-owned object; null once the object is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;                     // A null handle.
    Ref(std::nullptr_t) {}               // A null handle.
    Ref(T* object) { Assign(object); }   // Handle to an engine-owned object (or null).
    Ref(T& object) { Assign(&object); }  // Handle to an engine-owned object.

    template <class U>
    requires std::convertible_to<U*, T*> Ref(const Ref<U>& other) {
        Assign(other.get());
    }  // Handle to the same object through a base type; null if other reads null.

    T* get() const {
        if (m_object == nullptr || m_weak.expired() || static_cast<const Object*>(m_object)->IsDestroyed()) {
            return nullptr;
        }
        return m_object;
    }  // The object, or null when empty or destroyed.

    T* operator->() const { return get(); }                      // The object; check for null first.
    T& operator*() const { return *get(); }                      // The object; check for null first.
    explicit operator bool() const { return get() != nullptr; }  // The object still exists.
    void Reset() {
        m_object = nullptr;
        m_weak.reset();
    }  // Makes the handle null.

    template <class U>
    bool operator==(const Ref<U>& other) const {
        return get() == other.get();
    }  // Same living object (two null handles are equal).
    bool operator==(std::nullptr_t) const { return get() == nullptr; }  // Empty or destroyed.
    bool operator==(const T* other) const { return get() == other; }  // Refers to exactly this living object.

private:
    void Assign(T* object) {
        m_object = object;
        m_weak = object ? static_cast<Object*>(object)->weak_from_this() : std::weak_ptr<Object>();
    }

    T* m_object = nullptr;
    std::weak_ptr<Object> m_weak;
};

}  // namespace Expo::Platform
