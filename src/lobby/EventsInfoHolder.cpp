#include "lobby/EventsInfoHolder.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

void EventsInfoHolder::Awake() {
    if (Instance && Instance.get() != this) {
        Expo::Platform::Destroy(gameObject());
        return;
    }
    Instance = this;
    Expo::Platform::DontDestroyOnLoad(gameObject());
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
