// Small helpers the lobby shares: emptying a container, adding one copy of an item
// template to it, and callbacks guarded by their owner's life.
#pragma once

#include <functional>

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

// Destroys every child of the container (at the end of the frame); null does nothing.
inline void RemoveAllChildren(Expo::Platform::GameObject* container) {
    if (container == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < container->childCount(); ++i) {
        Expo::Platform::Destroy(container->GetChild(i));
    }
}

// A copy of the template under the container, or null when either is missing.
template <class T>
T* AddItem(const Expo::Platform::Template& itemTemplate, Expo::Platform::GameObject* container) {
    if (!itemTemplate || container == nullptr) {
        return nullptr;
    }
    Expo::Platform::GameObject& item = Expo::Platform::Instantiate(itemTemplate, container);
    return item.GetComponent<T>();
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
