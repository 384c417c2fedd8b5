// ChatManager: the room text chat between visitors of the shared world. Connects to the
// realtime chat service under the visitor's chat user name when the visitor joins a
// room, keeps one entry per private conversation, shows the selected conversation as one
// formatted text, counts unread conversations on the badge, sends what the visitor types
// to the selected peer, and marks conversations blocked.
//
// (The exhibitor chat service has a class of the same short name in another namespace;
// this file is named after its role to keep them apart.)
//
// What other visitors write is shown as text: their markup is escaped, so nobody can fake
// a line of the visitor's own. A conversation marked blocked stays blocked when the peer
// writes again.
#pragma once

#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/realtime.h"
#include "platform/realtime_chat.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Multiplayer::Chat {

class ChannelSelector;

class ChatManager : public Expo::Platform::Component {
public:
    static constexpr const char* kOwnColour = "#6BB300";
    static constexpr const char* kUndelivered =
        "\n <color=#FF0000>The message was not delivered: this user is not connected.</color>";

    bool _chatClient = false;  // a client was created by Connect() (the process-wide chat service)
    std::string _selectedChannelName;
    Expo::Platform::RealtimeSettings _chatAppSettings;
    std::string channelsToJoinOnConnect;
    int historyLengthToFetch = 0;  // a scene setting
    Expo::Platform::Ref<Expo::Platform::UI::InputField> inputFieldChat;
    Expo::Platform::Ref<Expo::Platform::UI::Text> currentChannelText;
    std::string channelToggleTemplate;  // template name: a toggle with a ChannelSelector
    Expo::Platform::Ref<Expo::Platform::GameObject> channelToggleParent;
    bool isConnected = false;
    bool hasChannelPrivateChannel = false;
    std::vector<std::string> unreadMessageChannelList;
    Expo::Platform::Ref<Expo::Platform::UI::Toggle> lastChatButton;
    Expo::Platform::Ref<ChannelSelector> selectedChannel;
    std::vector<std::string> friendsList;  // the other players' nicknames (empty: inactive)

    const std::string& UserName() const { return m_userName; }
    void SetUserName(std::string name) { m_userName = std::move(name); }

    void Connect();
    void PrepareForChat(const std::string& channelName) { channelsToJoinOnConnect = channelName; }
    void OnClickSend();
    void OnEnterSend();
    void Disconnect();
    void UpdateFriends();
    void ShowChannel(const std::string& channelName);

    // The entries in creation order (channel name, entry).
    const std::vector<std::pair<std::string, Expo::Platform::Ref<ChannelSelector>>>& channelToggles() const {
        return _channelToggles;
    }
    ChannelSelector* Entry(const std::string& channelName) const;  // null when none
    void SetSendingEnabled(bool on);  // the send and block buttons and the chat input

    // The conversation text of stored messages for the visitor's chat user name `me`.
    static std::string ConversationText(std::span<const Expo::Platform::ChatMessage> messages,
                                        const std::string& me);
    static std::string Body(const std::string& message);  // words, with the line breaks

protected:
    void Start() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

private:
    void SendChatMessage(const std::string& text);
    void OnConnected();
    void OnDisconnected(Expo::Platform::DisconnectCause cause);
    void OnSubscribed(const std::string& channel, const std::vector<Expo::Platform::ChatMessage>& history);
    void OnUnsubscribed(const std::string& channel);
    void OnGetMessages(const std::string& channel);
    void OnPrivateMessage(const std::string& channel, const Expo::Platform::ChatMessage& message);
    void OnPrivateFailed(const std::string& to, const std::string& message);
    void CreateOrRefreshEntry(const std::string& channel);

    std::string m_userName;
    std::vector<std::pair<std::string, Expo::Platform::Ref<ChannelSelector>>> _channelToggles;
    std::vector<Expo::Platform::Subscription> m_events;
};

}  // namespace Zelvo::Project::Scripts::Multiplayer::Chat
