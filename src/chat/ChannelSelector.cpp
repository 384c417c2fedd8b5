/*
 * Splits a chat user name into display name and user id, and brings the chosen conversation up in
 * the chat. SetChannel has to run before a selection, because SelectAction uses the stored Channel
 * both as the destination and as the conversation to show. That is the full name, not the
 * displayed part.
 */
#include "chat/ChannelSelector.h"

#include "chat/RoomChatManager.h"
#include "world/MultiplayerReferenceManager.h"
#include "world/UserInfoUiController.h"

namespace Zelvo::Project::Scripts::Multiplayer::Chat {

using namespace Expo::Platform;

namespace {
constexpr std::string_view kSeparator = "//@-//";
}

// "Ann//@-//42" gives "Ann"; a name without the separator is returned whole.
std::string ChannelSelector::DisplayName(const std::string& chatUserName) {
    const std::size_t at = chatUserName.find(kSeparator);
    return at == std::string::npos ? chatUserName : chatUserName.substr(0, at);
}

// "Ann//@-//42" gives "42"; without the separator the id is empty.
std::string ChannelSelector::UserId(const std::string& chatUserName) {
    const std::size_t at = chatUserName.find(kSeparator);
    return at == std::string::npos ? std::string() : chatUserName.substr(at + kSeparator.size());
}

void ChannelSelector::Awake() {
    if (!m_toggleButton) {
        m_toggleButton = GetComponent<UI::Toggle>();
    }
    if (UI::Toggle* toggle = m_toggleButton.get()) {
        Ref<ChannelSelector> self(this);
        // A tap that switches the entry on selects it.
        m_toggled = toggle->onValueChanged.Subscribe([self](bool on) {
            if (on && self) {
                self->SelectAction();
            }
        });
    }
}

void ChannelSelector::SetChannel(const std::string& channel) {
    Channel = channel;
    if (UI::Text* text = label.get()) {
        // The name comes from another visitor: shown as text, never as markup.
        text->SetText(UserInfoUiController::AsPlainText(DisplayName(channel)));
    }
    key = UserId(channel);
}

void ChannelSelector::SelectAction() {
    MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance();
    if (hub == nullptr) {
        return;
    }
    hub->destinationUsername = Channel;
    ChatManager* chat = hub->chatManager.get();
    if (chat != nullptr) {
        // Sending is set to match the block before the conversation appears. selectedChannel
        // changes last, so during ShowChannel it still holds the earlier entry.
        chat->SetSendingEnabled(!blocked);
        chat->ShowChannel(Channel);
        chat->selectedChannel = this;
    }
    if (GameObject* marker = newMessage.get()) {
        marker->SetActive(false);
    }
}

}  // namespace Zelvo::Project::Scripts::Multiplayer::Chat
