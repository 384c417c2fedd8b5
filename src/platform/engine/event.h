// Notifications with several listeners, and the scoped handle that keeps a
// listener attached.
//
// Raising copies the listener list first, so a listener may unsubscribe itself
// or others, subscribe new ones, or even destroy the event while it is being
// raised: removed listeners that were not yet called are skipped, added ones
// are first called by the next raise. A listener that throws is logged and the
// others still run: failures never cross from one component into another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/log.h"

namespace Expo::Platform {

namespace detail {
// Something a Subscription can detach from; lives behind a shared_ptr so the
// subscription outliving it is harmless.
class SubscriptionTarget {
public:
    virtual ~SubscriptionTarget() = default;
    virtual void Unsubscribe(std::uint64_t id) = 0;     // Removes the listener; unknown ids are ignored.
    virtual bool Contains(std::uint64_t id) const = 0;  // The listener is still attached.
};
}  // namespace detail

// Move-only handle of one listener; destroying or resetting it detaches the
// listener. Keep it as a member of the listener so unsubscribing is one line.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;  // An empty handle; attached to nothing.
    Subscription(std::weak_ptr<detail::SubscriptionTarget> target, std::uint64_t id)
        : m_target(std::move(target)), m_id(id) {}  // Used by the things one subscribes to.
    ~Subscription() { Reset(); }
    Subscription(Subscription&& other) noexcept
        : m_target(std::move(other.m_target)), m_id(std::exchange(other.m_id, 0)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            m_target = std::move(other.m_target);
            m_id = std::exchange(other.m_id, 0);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    void Reset() {
        if (auto target = m_target.lock()) {
            target->Unsubscribe(m_id);
        }
        m_target.reset();
        m_id = 0;
    }  // Detaches now; safe when the source is already gone; later calls do nothing.

    bool Active() const {
        auto target = m_target.lock();
        return target && target->Contains(m_id);
    }  // The listener is still attached to a living source.

private:
    std::weak_ptr<detail::SubscriptionTarget> m_target;
    std::uint64_t m_id = 0;
};

// A notification with any number of listeners taking Args.
template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    Subscription Subscribe(Listener fn) {
        const std::uint64_t id = m_state->Add(std::move(fn));
        return Subscription(std::weak_ptr<detail::SubscriptionTarget>(m_state), id);
    }  // Attaches fn until the returned handle is reset or destroyed.

    void AddListener(Listener fn) {
        m_state->Add(std::move(fn));
    }  // Attaches fn for the event's lifetime (or until Clear); it must not capture anything shorter-lived.

    void Clear() {
        for (auto& entry : m_state->entries) {
            entry->removed = true;
        }
        m_state->entries.clear();
    }  // Detaches every listener, including scoped ones (their handles become inactive).

    std::size_t ListenerCount() const { return m_state->entries.size(); }  // Listeners attached now.

    void Raise(const Args&... args) {
        // Keep the state and the entries alive: a listener may destroy this event.
        std::shared_ptr<State> state = m_state;
        std::vector<std::shared_ptr<Entry>> snapshot = state->entries;
        for (const auto& entry : snapshot) {
            if (entry->removed) {
                continue;
            }
            try {
                entry->fn(args...);
            } catch (const std::exception& e) {
                Log::Error(std::string("Exception in an event listener: ") + e.what());
            } catch (...) {
                Log::Error("Exception in an event listener");
            }
        }
    }  // Calls each attached listener in subscription order; a throwing listener is logged, the rest still
       // run.

private:
    struct Entry {
        std::uint64_t id;
        Listener fn;
        bool removed = false;
    };
    struct State final : detail::SubscriptionTarget {
        std::vector<std::shared_ptr<Entry>> entries;
        std::uint64_t nextId = 1;

        std::uint64_t Add(Listener fn) {
            const std::uint64_t id = nextId++;
            entries.push_back(std::make_shared<Entry>(Entry{id, std::move(fn)}));
            return id;
        }
        void Unsubscribe(std::uint64_t id) override {
            for (auto it = entries.begin(); it != entries.end(); ++it) {
                if ((*it)->id == id) {
                    (*it)->removed = true;
                    entries.erase(it);
                    return;
                }
            }
        }
        bool Contains(std::uint64_t id) const override {
            for (const auto& entry : entries) {
                if (entry->id == id) {
                    return true;
                }
            }
            return false;
        }
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// An Event that only its Owner raises (or clears): listeners subscribe as to any Event;
// code that is not Owner and tries to raise it does not compile. A component's own
// notifications are declared this way; another component that needs one raised asks its
// owner through an operation of the owner.
template <class Owner, class... Args>
class OwnedEvent : private Event<Args...> {
public:
    using typename Event<Args...>::Listener;
    using Event<Args...>::Subscribe;
    using Event<Args...>::AddListener;
    using Event<Args...>::ListenerCount;

private:
    friend Owner;
    using Event<Args...>::Raise;
    using Event<Args...>::Clear;
};

}  // namespace Expo::Platform
