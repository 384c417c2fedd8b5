// Tells the lists of a panel that the panel closed, so that they empty their
// containers and a closed panel keeps no items.
#pragma once

#include <functional>

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

class ClearItems : public Expo::Platform::Component {
public:
    Expo::Platform::OwnedEvent<ClearItems> OnDisableEvent;  // Raised whenever the panel becomes inactive.

    // Keeps `subscription` listening to the panel's closing (once; nothing when the panel is missing).
    static void Listen(const Expo::Platform::Ref<ClearItems>& panel,
                       Expo::Platform::Subscription& subscription, std::function<void()> onClose) {
        if (!subscription.Active() && panel) {
            subscription = panel->OnDisableEvent.Subscribe(std::move(onClose));
        }
    }

protected:
    void OnDisable() override;
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
