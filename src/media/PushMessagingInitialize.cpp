/*
 * Connects the app to the push service in steps: a delayed start, a dependency check, then the
 * attaching of two static handlers. The handlers pass the token and the message bodies to
 * AppManager. The list of subscribed services lives in a function-local static rather than in the
 * component, so a second component sees what an earlier one has attached.
 */
#include "media/PushMessagingInitialize.h"

#include <memory>
#include <vector>

#include "app/AppManager.h"
#include "platform/log.h"

using namespace Expo::Platform;
using Zelvo::Project::Scripts::Core::AppManager;

namespace {
// Services whose handlers are attached; weak, so a replaced service is forgotten.
std::vector<std::weak_ptr<PushMessaging>>& Subscribed() {
    static std::vector<std::weak_ptr<PushMessaging>> services;
    return services;
}
}  // namespace

void PushMessagingInitialize::Start() {
    Invoke(
        "StartPushService", [this] { StartPushService(); }, 1.0);
}

void PushMessagingInitialize::StartPushService() {
    std::shared_ptr<PushMessaging> service = Push::Service();
    if (!service) {
        // A device without push support (no relay in the settings) is a normal set-up:
        // said once per run, not in every scene.
        static bool told = false;
        if (!told) {
            told = true;
            Log::Info("Push messages are off: there is no push service (no pushRelayUrl in the settings)");
        }
        return;
    }
    // The callback captures neither the component nor a strong pointer, so a pending check does
    // not keep the service alive and may finish after the component is gone.
    std::weak_ptr<PushMessaging> weak = service;
    service->CheckAndFixDependenciesAsync([weak](PushDependencyStatus status) {
        std::shared_ptr<PushMessaging> s = weak.lock();
        if (!s) {
            return;
        }
        s->SetAnalyticsCollectionEnabled(true);
        if (status != PushDependencyStatus::Available) {
            Log::Error("Could not resolve all push dependencies: " + std::string(ToString(status)));
            return;
        }
        CloudMessagingInit(s);
    });
}

void PushMessagingInitialize::CloudMessagingInit(const std::shared_ptr<PushMessaging>& service) {
    if (!service) {
        return;
    }
    auto& subscribed = Subscribed();
    // Expired entries go first, which keeps the list from growing when services are replaced. The
    // loop below then returns if this service is already listed; without that, each message would
    // be added once per start.
    std::erase_if(subscribed, [](const std::weak_ptr<PushMessaging>& w) { return w.expired(); });
    for (const auto& w : subscribed) {
        if (w.lock() == service) {
            return;
        }
    }
    subscribed.push_back(service);
    service->TokenReceived.AddListener(&OnTokenReceived);
    service->MessageReceived.AddListener(&OnMessageReceived);
}

void PushMessagingInitialize::OnTokenReceived(PushMessaging*, const PushTokenReceivedEventArgs& token) {
    // Without an AppManager the token is not kept, only logged as received.
    if (AppManager* app = AppManager::Instance()) {
        app->fcmToken = token.Token;
    }
    Log::Info("Received a push registration token");
}

void PushMessagingInitialize::OnMessageReceived(PushMessaging*, const PushMessageReceivedEventArgs& e) {
    // The notification part is optional. A message without one gives an empty body, which is still
    // added to the list.
    const std::string body = e.Message.Notification ? e.Message.Notification->Body : std::string();
    Log::Info("Received a new message from: " + e.Message.From);
    Log::Info("Message : " + body);
    AppManager* app = AppManager::Instance();
    if (app == nullptr) {
        return;
    }
    app->AddNotification(body);
}
