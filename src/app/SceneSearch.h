// Finding a collaborator "in the scene": the first active component of a type in the
// caller's own scene, else anywhere in the loaded scenes and kept objects.
#pragma once

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Core {

template <class T>
T* FindInScene(const Expo::Platform::Component& self) {
    for (Expo::Platform::GameObject* root : self.gameObject().scene().GetRootGameObjects()) {
        if (root->activeInHierarchy()) {
            if (T* found = root->GetComponentInChildren<T>()) {
                return found;
            }
        }
    }
    return Expo::Platform::FindObjectOfType<T>();
}  // The component, or null.

}  // namespace Zelvo::Project::Scripts::Core
