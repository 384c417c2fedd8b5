// The one guard for callbacks that cross components.
//
// A callback handed to something that can outlive its owner (a request component kept
// across scenes, a popup, a media open running on a worker, another scene's component)
// goes through WhileAlive: it runs only while the owner exists, so an answer for a
// destroyed owner is dropped here and nowhere else. The owner is the object whose members
// the callback touches, normally the component that writes `[this]`:
//
//     request->GetToken(WhileAlive(*this, [this] { GotToken(); }),
//                       WhileAlive(*this, [this] { Failed(); }));
//
// Callbacks kept by the owner itself (its own delayed calls, tasks, scoped subscriptions
// and I/O sources) die with it already and need no guard.
#pragma once

#include <type_traits>
#include <utility>

#include "platform/engine/ref.h"

namespace Expo::Platform {

// fn, called with whatever the caller passes, only while owner exists; an empty fn is skipped.
template <class T, class F>
auto WhileAlive(T& owner, F fn) {
    return [alive = Ref<T>(&owner), fn = std::move(fn)](auto&&... args) mutable {
        if (!alive) {
            return;
        }
        if constexpr (std::is_constructible_v<bool, F&>) {
            if (!static_cast<bool>(fn)) {
                return;
            }
        }
        fn(std::forward<decltype(args)>(args)...);
    };
}

}  // namespace Expo::Platform
