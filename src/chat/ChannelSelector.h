// One conversation entry of the room chat's channel list: a toggle labelled with the
// peer's display name. Selecting it addresses new messages to the peer and shows the
// conversation.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Multiplayer::Chat {

class ChannelSelector : public Expo::Platform::Component {
public:
    std::string Channel;  // the peer's chat user name
    Expo::Platform::Ref<Expo::Platform::GameObject> newMessage;
    Expo::Platform::Ref<Expo::Platform::UI::Toggle> m_toggleButton;
    Expo::Platform::Ref<Expo::Platform::UI::Text> label;
    std::string key;  // the peer's user id
    bool blocked = false;
    std::size_t shownBeforeBlock =
        0;                      // messages of the conversation when it was blocked; later ones stay hidden
    std::string blockMessage;   // rich text shown under the conversation
    std::string failedMessage;  // shown under the conversation after a message could not be delivered

    void SetChannel(const std::string& channel);
    void SelectAction();

    // The part of a chat user name before the first "//@-//", and the part after it.
    static std::string DisplayName(const std::string& chatUserName);
    static std::string UserId(const std::string& chatUserName);

protected:
    void Awake() override;

private:
    Expo::Platform::Subscription m_toggled;
};

}  // namespace Zelvo::Project::Scripts::Multiplayer::Chat
