/*
 * Shows the reminder's message at start, if a text is assigned.
 */
#include "media/NotificationItem.h"

namespace Zelvo::Project::Scripts::Auth_Scene {

void NotificationItem::Start() {
    if (messageText) {
        // Later changes to message are not shown.
        messageText->SetText("Reminder: " + message);
    }
}

}  // namespace Zelvo::Project::Scripts::Auth_Scene
