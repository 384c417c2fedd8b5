// Registers the app with the push service a second after it starts, keeps the
// registration token where sign-in and registration send it, and collects the
// bodies of the messages that arrive, for the lobby's reminder list. The handlers
// use only AppManager, so they keep working after this component's scene is gone;
// they are attached once per service however often the component starts.
#pragma once

#include <memory>

#include "platform/engine.h"
#include "platform/push.h"

class PushMessagingInitialize : public Expo::Platform::Component {
public:
    void StartPushService();  // Checks the service, then subscribes the handlers.
    static void CloudMessagingInit(const std::shared_ptr<Expo::Platform::PushMessaging>& service);  // Once.
    static void OnTokenReceived(Expo::Platform::PushMessaging* sender,
                                const Expo::Platform::PushTokenReceivedEventArgs& token);
    static void OnMessageReceived(Expo::Platform::PushMessaging* sender,
                                  const Expo::Platform::PushMessageReceivedEventArgs& e);

protected:
    void Start() override;
};
