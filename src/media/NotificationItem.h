// One entry of the lobby's reminder list.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Auth_Scene {

class NotificationItem : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<Expo::Platform::UI::Text> messageText;
    std::string message;  // set by the lobby when it makes the item

protected:
    void Start() override;
};

}  // namespace Zelvo::Project::Scripts::Auth_Scene
