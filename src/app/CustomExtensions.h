// Small helpers over scene objects.
#pragma once

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Splash {

struct CustomExtensions {
    // The first T on the object, or a new one added to it when there is none.
    template <class T>
    static T& GetOrAddComponent(Expo::Platform::GameObject& gameObject) {
        if (T* existing = gameObject.GetComponent<T>()) {
            return *existing;
        }
        return gameObject.AddComponent<T>();
    }
};

}  // namespace Zelvo::Project::Scripts::Splash
