/*
 * Passes the component's disabling on to whoever subscribed through Listen.
 */
#include "lobby/ClearItems.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

void ClearItems::OnDisable() {
    OnDisableEvent.Raise();
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
