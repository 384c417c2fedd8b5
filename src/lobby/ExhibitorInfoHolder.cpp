/*
 * Claims the process-wide instance on Awake, so Instance() can serve the carried selection across
 * scenes.
 */
#include "lobby/ExhibitorInfoHolder.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

void ExhibitorInfoHolder::Awake() {
    Claim(*this, Expo::Platform::HolderLifetime::Process, Expo::Platform::OnDuplicate::DestroyObject);
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
