/*
 * Claims the process-wide instance on Awake, so Instance() can serve the same answers to later
 * scenes.
 */
#include "lobby/EventsInfoHolder.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

void EventsInfoHolder::Awake() {
    Claim(*this, Expo::Platform::HolderLifetime::Process, Expo::Platform::OnDuplicate::DestroyObject);
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
