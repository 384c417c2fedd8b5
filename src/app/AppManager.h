// Process-wide application state: avatar gender, push token and notifications,
// store link, live-visitor figures and the realtime service's version label.
//
// The first AppManager created becomes Instance; every AppManager survives scene
// loads, so a scene that holds one and is loaded again adds a second one beside
// the first, which stays idle. Instance reads null once its component is gone
// (a fresh engine in tests), and the next AppManager created takes its place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Core {

class AppManager : public Expo::Platform::Component, public Expo::Platform::Holder<AppManager> {
public:
    static constexpr std::uint8_t MAX_PLAYER_IN_NETWORK_ROOM = 12;

    std::string gameVersion;  // from the deployment settings
    std::string androidLink;
    std::int32_t currentCCU = 0;
    std::int32_t maxCCU = 0;  // from the deployment settings
    std::string homePage;     // from the deployment settings: what an empty stall page opens
    bool isMaleAvatar = true;
    std::string gender = "male";
    std::string fcmToken;  // push registration token (secret: never log it)
    std::string userImage;
    std::vector<std::string> notificationList;
    Expo::Platform::OwnedEvent<AppManager> notificationReceived;

    // Keeps a received push message's text and raises notificationReceived (when anyone listens).
    void AddNotification(std::string text);

protected:
    void Awake() override;
};

}  // namespace Zelvo::Project::Scripts::Core
