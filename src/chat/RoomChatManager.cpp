/*
 * Drives the private text chat between the visitors of a room. Connect subscribes to the realtime
 * service's events, and the handlers do the rest: a private message creates or refreshes the
 * conversation's entry in _channelToggles, and ShowChannel redraws the selected conversation from
 * the messages the service keeps. _selectedChannelName decides which incoming messages cause a
 * redraw. Buttons, labels and the chosen peer sit in the shared MultiplayerReferenceManager, which
 * may be absent, so it is checked before use.
 */
#include "chat/RoomChatManager.h"

#include <algorithm>

#include "chat/ChannelSelector.h"
#include "platform/input.h"
#include "platform/log.h"
#include "world/ChatRequestHandler.h"
#include "world/MultiplayerReferenceManager.h"
#include "world/PrepareMultiPlayer.h"
#include "world/UserInfoUiController.h"

namespace Zelvo::Project::Scripts::Multiplayer::Chat {

using namespace Expo::Platform;

namespace {

MultiplayerReferenceManager* Hub() {
    return MultiplayerReferenceManager::Instance();
}

// Cuts at every single space and keeps empty words: "a  b" with two spaces gives "a", "", "b", and
// an empty text gives one empty word.
std::vector<std::string> SplitAtSpaces(const std::string& text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (true) {
        const std::size_t space = text.find(' ', start);
        words.push_back(text.substr(start, space == std::string::npos ? std::string::npos : space - start));
        if (space == std::string::npos) {
            return words;
        }
        start = space + 1;
    }
}

}  // namespace

// Wraps by word count, with the break position doubling: new lines start before the words with
// index 5, 10, 20, 40 and so on. Twelve words give lines of 5, 5 and 2; five words or fewer stay
// on one line. Each word is followed by a space, and the body ends with a line break.
std::string ChatManager::Body(const std::string& message) {
    const std::vector<std::string> words = SplitAtSpaces(message);
    std::string body;
    std::size_t nextBreak = 5;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words.size() > 5 && i == nextBreak) {
            body += '\n';
            nextBreak *= 2;
        }
        body += words[i];
        body += ' ';
    }
    body += '\n';
    return body;
}

// Own messages are those whose sender equals me; they go right in the own colour, the others left.
// Each message starts with its own align tag, which sets the side anew.
std::string ChatManager::ConversationText(std::span<const ChatMessage> messages, const std::string& me) {
    std::string text;
    for (const ChatMessage& m : messages) {
        // Escaped whoever wrote it: a peer's markup must not pass for one of the visitor's own lines.
        const std::string body = Body(UserInfoUiController::AsPlainText(m.message));
        if (m.sender == me) {
            text += std::string("<align=right><color=") + kOwnColour + ">" + body + "</color>";
        } else {
            text += "<align=left>" + body;
        }
        // Body already ends with a line break, so this second one leaves a blank line between
        // messages.
        text += '\n';
    }
    return text;
}

void ChatManager::Start() {
    MultiplayerReferenceManager* hub = Hub();
    if (hub != nullptr) {
        if (hub->chatButton) {
            // Off until OnConnected switches it on, since nothing can be sent before that.
            hub->chatButton->interactable = false;
        }
        if (hub->chatNotification) {
            hub->chatNotification->SetActive(false);
        }
        if (hub->prepareMultiPlayer) {
            _chatAppSettings = hub->prepareMultiPlayer->realtimeSettings;
        }
    }
}

void ChatManager::OnDestroy() {
    m_events.clear();  // the service may outlive this component
    // With the subscriptions gone, this disconnect can no longer call OnDisconnected on a
    // component that is being destroyed.
    Disconnect();
}

void ChatManager::OnApplicationQuit() {
    Disconnect();
}

void ChatManager::Connect() {
    RealtimeChatService& client = RealtimeChat::Service();
    // Marks that the service has been asked to connect. Until then Disconnect, SendChatMessage and
    // ShowChannel leave the service alone.
    _chatClient = true;
    // Drops the subscriptions of an earlier Connect; otherwise each event would be handled twice
    // after a reconnect.
    m_events.clear();
    RealtimeChatEvents& e = client.events();
    m_events.push_back(e.connected.Subscribe([this] { OnConnected(); }));
    m_events.push_back(e.disconnected.Subscribe([this](DisconnectCause cause) { OnDisconnected(cause); }));
    m_events.push_back(
        e.subscribed.Subscribe([this](const std::string& channel, const std::vector<ChatMessage>& history) {
            OnSubscribed(channel, history);
        }));
    m_events.push_back(
        e.unsubscribed.Subscribe([this](const std::string& channel) { OnUnsubscribed(channel); }));
    m_events.push_back(e.message.Subscribe(
        [this](const std::string& channel, const ChatMessage&) { OnGetMessages(channel); }));
    m_events.push_back(
        e.privateMessage.Subscribe([this](const std::string& channel, const ChatMessage& message) {
            OnPrivateMessage(channel, message);
        }));
    m_events.push_back(e.privateFailed.Subscribe(
        [this](const std::string& to, const std::string& message) { OnPrivateFailed(to, message); }));
    m_events.push_back(
        e.statusUpdate.Subscribe([](const std::string& user, int status, const std::string& message) {
            Log::Warning("status: " + user + " is " + std::to_string(status) + ". Msg:" + message);
        }));
    // Comes after the subscriptions, so no event raised while connecting is missed. A refusal is
    // only logged.
    if (!client.Connect(UserName())) {
        Log::Warning("Room chat: connecting as " + ChannelSelector::DisplayName(UserName()) + " was refused");
    }
}

void ChatManager::Disconnect() {
    if (_chatClient) {
        RealtimeChat::Service().Disconnect();
    }
}

void ChatManager::OnClickSend() {
    if (UI::InputField* input = inputFieldChat.get()) {
        SendChatMessage(input->text());
        input->SetText("");
    }
}

// A further call while the key is still down does no harm: OnClickSend has emptied the field, and
// SendChatMessage ignores empty text.
void ChatManager::OnEnterSend() {
    if (Input::GetKey(KeyCode::Return) || Input::GetKey(KeyCode::KeypadEnter)) {
        OnClickSend();
    }
}

void ChatManager::SendChatMessage(const std::string& text) {
    if (text.empty()) {
        return;
    }
    MultiplayerReferenceManager* hub = Hub();
    // Without a hub the addressee is empty.
    const std::string to = hub != nullptr ? hub->destinationUsername : std::string();
    // The service is asked only after Connect; its refusal and a missing connection end in the
    // same warning.
    if (!_chatClient || !RealtimeChat::Service().SendPrivateMessage(to, text)) {
        Log::Warning("Room chat: the message was not sent (no peer chosen or not connected)");
    }
}

// Carries out the block request left in hub->blockedUser. The name is cleared only when an entry
// matches; otherwise the request stays and is tried again on the next call, such as the one in
// OnConnected.
void ChatManager::UpdateFriends() {
    MultiplayerReferenceManager* hub = Hub();
    if (hub == nullptr || hub->blockedUser.empty()) {
        return;
    }
    for (auto& [name, entry] : _channelToggles) {
        if (entry && name == hub->blockedUser) {
            entry->blocked = true;
            const std::vector<ChatMessage>* messages = RealtimeChat::Service().Messages(name);
            // Remembers how long the conversation was at the block: with 8 messages now,
            // ShowChannel goes on showing the first 8 however many follow. If the service has no
            // messages for the name, the count is 0 and none are shown.
            entry->shownBeforeBlock = messages != nullptr ? messages->size() : 0;
            hub->blockedUser.clear();
        }
    }
}

void ChatManager::OnConnected() {
    if (!channelsToJoinOnConnect.empty()) {
        RealtimeChat::Service().Subscribe({channelsToJoinOnConnect}, historyLengthToFetch);
    }
    MultiplayerReferenceManager* hub = Hub();
    if (hub != nullptr) {
        // Set before SendChatUserName is called below. ShowChannel compares senders with this name
        // to find the visitor's own messages.
        hub->chatUsername = UserName();
        if (hub->myNameText) {
            hub->myNameText->SetText(
                UserInfoUiController::AsPlainText(ChannelSelector::DisplayName(UserName())));
        }
        if (GameObject* avatar = hub->player.get()) {
            if (auto* handler = avatar->GetComponent<ChatRequestHandler>()) {
                handler->SendChatUserName();
            }
        }
        if (hub->chatButton) {
            hub->chatButton->interactable = true;
        }
        if (hub->voiceCanvas) {
            hub->voiceCanvas->SetActive(true);
        }
    }
    isConnected = true;
    // Applies a block that was requested earlier and is still waiting.
    UpdateFriends();
}

// Only the controls are reset; entries and the selected channel stay for a later reconnect.
void ChatManager::OnDisconnected(DisconnectCause cause) {
    Log::Info("Room chat disconnected (cause " + std::to_string(static_cast<int>(cause)) + ")");
    isConnected = false;
    if (MultiplayerReferenceManager* hub = Hub()) {
        if (hub->chatButton) {
            hub->chatButton->interactable = false;
        }
        if (hub->chatNotification) {
            hub->chatNotification->SetActive(false);
        }
    }
}

void ChatManager::OnSubscribed(const std::string& channel, const std::vector<ChatMessage>& history) {
    Log::Info("OnSubscribed: " + channel + ", messages: " + std::to_string(history.size()));
    // The newly subscribed channel also becomes the selected one.
    ShowChannel(channel);
}

void ChatManager::OnUnsubscribed(const std::string& channel) {
    const auto it = std::find_if(_channelToggles.begin(), _channelToggles.end(),
                                 [&](const auto& e) { return e.first == channel; });
    if (it == _channelToggles.end()) {
        Log::Info("Can't unsubscribe from channel '" + channel +
                  "' because you are currently not subscribed to it.");
        return;
    }
    // The entry's object may already be gone; the list item is removed either way.
    if (it->second) {
        Destroy(&it->second->gameObject());
    }
    _channelToggles.erase(it);
    Log::Info("Unsubscribed from channel '" + channel + "'.");
    // When the conversation on display goes away, the first remaining one takes its place. This
    // runs after the erase, so front() cannot be the removed entry.
    if (channel == _selectedChannelName && !_channelToggles.empty()) {
        const auto& [first, entry] = _channelToggles.front();
        ShowChannel(first);
        if (entry && entry->m_toggleButton) {
            entry->m_toggleButton->SetIsOnWithoutNotify(true);
        }
    }
}

// A message in another channel needs no redraw; ShowChannel reads the stored messages when that
// channel is selected.
void ChatManager::OnGetMessages(const std::string& channel) {
    if (channel == _selectedChannelName) {
        ShowChannel(channel);
    }
}

// Goes from entry to unread marks to display. The text itself is not taken from the argument,
// because ShowChannel reads the conversation from the service.
void ChatManager::OnPrivateMessage(const std::string& channel, const ChatMessage& message) {
    if (const ChannelSelector* blocked = Entry(channel); blocked != nullptr && blocked->blocked) {
        // The service still delivers a blocked visitor's messages; they are neither shown nor counted.
        Log::Info("Room chat: a message in a blocked conversation is not shown");
        return;
    }
    CreateOrRefreshEntry(channel);
    // Looked up again after creation, and still null if the entry could not be made; the steps
    // below allow for that.
    ChannelSelector* entry = Entry(channel);
    if (entry != nullptr) {
        // Fresh traffic in the conversation removes the earlier "undelivered" note.
        entry->failedMessage.clear();
        // The new-message mark is for conversations whose toggle is off, that is, not the one on
        // display.
        if (entry->m_toggleButton && !entry->m_toggleButton->isOn() && entry->newMessage) {
            entry->newMessage->SetActive(true);
        }
    }
    MultiplayerReferenceManager* hub = Hub();
    const bool windowHidden = hub != nullptr && hub->chatCanvas && !hub->chatCanvas->isShownInDump();
    if (windowHidden) {
        // Counts conversations, not messages: three messages from one peer and one from another
        // give 2.
        if (std::find(unreadMessageChannelList.begin(), unreadMessageChannelList.end(), channel) ==
            unreadMessageChannelList.end()) {
            unreadMessageChannelList.push_back(channel);
            if (hub->chatNotificationCount) {
                hub->chatNotificationCount->SetText(std::to_string(unreadMessageChannelList.size()));
            }
            if (hub->chatNotification) {
                hub->chatNotification->SetActive(true);
            }
        }
        if (entry != nullptr) {
            // While the window is hidden, the conversation with the latest message becomes the
            // selected one, so it is on display when the window opens.
            ShowChannel(channel);
            if (entry->m_toggleButton) {
                entry->m_toggleButton->SetIsOnWithoutNotify(true);
            }
        }
    }
    // Serves the open window too: only the conversation at hand is redrawn, and others do not push
    // it aside.
    if (channel == _selectedChannelName) {
        ShowChannel(channel);
    }
    (void)message;
    hasChannelPrivateChannel = true;
}

void ChatManager::OnPrivateFailed(const std::string& to, const std::string&) {
    Log::Warning("Room chat: a private message could not be delivered (the addressee is not connected)");
    if (ChannelSelector* entry = Entry(to)) {
        // Kept in the entry because ShowChannel rebuilds the label from scratch and would
        // otherwise lose the note.
        entry->failedMessage = kUndelivered;
    }
    if (to == _selectedChannelName || Entry(to) == nullptr) {
        // Shown under the conversation at hand, whether or not the peer's channel exists yet.
        if (UI::Text* text = currentChannelText.get()) {
            text->SetText(text->text() + kUndelivered);
        }
    }
}

// Keeps one entry per channel: an existing one is reused, otherwise one is made from the template
// and selected.
void ChatManager::CreateOrRefreshEntry(const std::string& channel) {
    if (ChannelSelector* entry = Entry(channel)) {
        // A blocked conversation stays blocked whoever writes in it.
        if (!entry->blocked) {
            entry->blockMessage.clear();
            SetSendingEnabled(true);
        }
        Log::Info("Skipping creation for an existing channel toggle.");
        return;
    }
    GameObject* made = Instantiate(channelToggleTemplate, channelToggleParent.get());
    // Null both when the template cannot be instantiated and when it carries no ChannelSelector.
    ChannelSelector* entry = made != nullptr ? made->GetComponent<ChannelSelector>() : nullptr;
    if (entry == nullptr) {
        Log::Error("Room chat: the conversation entry template \"" + channelToggleTemplate + "\" is missing");
        return;
    }
    made->SetActive(true);
    entry->SetChannel(channel);
    // Listed before SelectAction runs, so that Entry can already find the new conversation.
    _channelToggles.emplace_back(channel, Ref<ChannelSelector>(entry));
    lastChatButton = entry->m_toggleButton;
    if (entry->m_toggleButton) {
        entry->m_toggleButton->SetIsOnWithoutNotify(true);
    }
    entry->SelectAction();
    SetSendingEnabled(true);
}

// Passes over entries whose object is gone, so null means either an unknown channel or a destroyed
// entry.
ChannelSelector* ChatManager::Entry(const std::string& channelName) const {
    for (const auto& [name, entry] : _channelToggles) {
        if (name == channelName && entry) {
            return entry.get();
        }
    }
    return nullptr;
}

// Switches sending, blocking and typing together. The input field belongs to this component and
// follows even without a hub.
void ChatManager::SetSendingEnabled(bool on) {
    if (MultiplayerReferenceManager* hub = Hub()) {
        if (hub->sendButton) {
            hub->sendButton->interactable = on;
        }
        if (hub->blockButton) {
            hub->blockButton->interactable = on;
        }
    }
    if (inputFieldChat) {
        inputFieldChat->interactable = on;
    }
}

// Makes the channel the selected one and rebuilds the whole label: messages first, then the block
// note, then the undelivered note.
void ChatManager::ShowChannel(const std::string& channelName) {
    if (channelName.empty() || !_chatClient) {
        return;
    }
    const std::vector<ChatMessage>* messages = RealtimeChat::Service().Messages(channelName);
    if (messages == nullptr) {
        Log::Info("ShowChannel failed to find channel: " + channelName);
        return;
    }
    // Set only after the service has returned messages, so an unknown channel leaves the selection
    // as it was.
    _selectedChannelName = channelName;
    MultiplayerReferenceManager* hub = Hub();
    const std::string& me = hub != nullptr ? hub->chatUsername : UserName();
    // A blocked conversation ends where the block came.
    std::span<const ChatMessage> shown(*messages);
    ChannelSelector* entry = Entry(channelName);
    if (entry != nullptr && entry->blocked) {
        // first() must not be asked for more than the span holds, hence the minimum. With 8
        // recorded at the block, 12 stored messages show 8, while 5 stored messages show 5.
        shown = shown.first(std::min(shown.size(), entry->shownBeforeBlock));
    }
    std::string text = ConversationText(shown, me);
    if (entry != nullptr) {
        text += entry->blockMessage;
        text += entry->failedMessage;
    }
    if (UI::Text* label = currentChannelText.get()) {
        label->SetText(std::move(text));
    }
    Log::Info("ShowChannel: " + channelName);
    // Leaves on just the toggles of the shown channel. Setting them without notification keeps
    // their change handlers from running during the redraw.
    for (auto& [name, entry] : _channelToggles) {
        if (entry && entry->m_toggleButton) {
            entry->m_toggleButton->SetIsOnWithoutNotify(name == channelName);
        }
    }
}

}  // namespace Zelvo::Project::Scripts::Multiplayer::Chat
