// Callbacks handed to components that outlive the caller (the token holder, the
// popup) run only while the caller still exists.
#pragma once

#include <functional>
#include <utility>

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Auth_Scene {

template <class T>
std::function<void()> IfAlive(T& owner, std::function<void()> fn) {
    return [alive = Expo::Platform::Ref<T>(&owner), fn = std::move(fn)] {
        if (alive && fn) {
            fn();
        }
    };
}

}  // namespace Zelvo::Project::Scripts::Auth_Scene
