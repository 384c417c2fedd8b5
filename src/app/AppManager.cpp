/*
 * Stores notification texts and claims the process-wide instance.
 */
#include "app/AppManager.h"

#include <utility>

namespace Zelvo::Project::Scripts::Core {

void AppManager::AddNotification(std::string text) {
    // Stored before the event is raised, so listeners find it last.
    notificationList.push_back(std::move(text));
    if (notificationReceived.ListenerCount() > 0) {
        notificationReceived.Raise();
    }
}

void AppManager::Awake() {
    Claim(*this, Expo::Platform::HolderLifetime::Process, Expo::Platform::OnDuplicate::StayIdle);
}

}  // namespace Zelvo::Project::Scripts::Core
