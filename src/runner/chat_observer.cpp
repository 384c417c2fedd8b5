/*
 * Turns chat activity into transcript lines along two paths. Callbacks subscribed in the
 * constructor write private messages and failed deliveries as the service reports them. The
 * request panel and the block texts are instead read at the end of a frame and compared with the
 * text remembered from the previous check, so a text that stays on screen is written once.
 */
#include "runner/chat_observer.h"

#include "chat/ChannelSelector.h"
#include "chat/RoomChatManager.h"
#include "platform/realtime_chat.h"
#include "platform/ui.h"
#include "platform/ui/format.h"
#include "world/MultiplayerReferenceManager.h"

namespace Expo::Runner {

using namespace Expo::Platform;
using Zelvo::Project::Scripts::Multiplayer::MultiplayerReferenceManager;
using Zelvo::Project::Scripts::Multiplayer::Chat::ChannelSelector;

namespace {

std::string Shown(const std::string& richText) {
    // Markup goes first, so spaces and newlines left in front by removed tags are trimmed too: "\n
    // Blocked" gives "Blocked", and blank text gives an empty string.
    std::string plain = UI::Text::StripMarkup(richText);
    const std::size_t first = plain.find_first_not_of(" \n");
    return first == std::string::npos ? std::string() : plain.substr(first);
}

}  // namespace

ChatObserver::ChatObserver(Engine& engine, Transcript& transcript) : m_transcript(transcript) {
    RealtimeChatService& chat = RealtimeChat::Service();
    m_events.push_back(chat.events().privateMessage.Subscribe(
        [this, &chat](const std::string& channel, const ChatMessage& message) {
            const bool mine = message.sender == chat.UserName();
            const std::string peer = UI::Quote(ChannelSelector::DisplayName(channel));
            // A message of exactly one space opens a conversation, so it gets its own line instead
            // of a quoted blank.
            if (message.message == " ") {
                m_transcript.Line("chat with " + peer + " opened");
            } else {
                m_transcript.Line(std::string("chat message ") + (mine ? "to " : "from ") + peer + ": " +
                                  UI::Quote(message.message));
            }
        }));
    m_events.push_back(
        chat.events().privateFailed.Subscribe([this](const std::string& to, const std::string&) {
            m_transcript.Line("chat message to " + UI::Quote(ChannelSelector::DisplayName(to)) +
                              " not delivered");
        }));
    m_events.push_back(engine.AddEndOfFrameHook([this] { CheckPanels(); }));
}

void ChatObserver::CheckPanels() {
    MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance();
    // Without a hub the memory is dropped, so the same texts are reported again under a later one.
    if (hub == nullptr) {
        m_request.clear();
        m_blocked.clear();
        return;
    }
    const bool panelShown = hub->chatRequestPanel && hub->chatRequestPanel->isShownInDump() &&
                            !hub->chatRequestPanel->isHiding() && hub->chatRequestPanelMessage;
    const std::string request = panelShown ? hub->chatRequestPanelMessage->text() : std::string();
    if (request != m_request && !request.empty()) {
        m_transcript.Line("chat request shown: " + UI::Quote(request));
    }
    m_request = request;
    if (!hub->chatManager) {
        return;
    }
    for (const auto& [channel, entry] : hub->chatManager->channelToggles()) {
        const std::string text = entry ? Shown(entry->blockMessage) : std::string();
        // A channel seen for the first time starts with an empty string, so a block already
        // showing is reported.
        std::string& seen = m_blocked[channel];
        if (text != seen && !text.empty()) {
            m_transcript.Line("chat with " + UI::Quote(ChannelSelector::DisplayName(channel)) + ": " +
                              UI::Quote(text));
        }
        // Empty text is stored as well, which lets the same block be reported again after it
        // disappears.
        seen = text;
    }
}

}  // namespace Expo::Runner
