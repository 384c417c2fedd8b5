/*
 * Connects ChatManager's events and the socket to the ChatUI on the same object while the
 * component is enabled. Incoming messages, live or from history, pass two filters, first by id and
 * then by awaited echo, before they become a bubble on the visitor's or the exhibitor's side.
 * Typed text comes the other way: ChatUI has already shown it when OnChatMessage sends it and
 * queues it in m_awaitingEcho. OnStartNewChat resets this state and sets the chatWindowId that
 * outgoing messages carry.
 */
#include "chat/ChatUICommunicator.h"

#include <algorithm>
#include <chrono>

#include "chat/ExhibitorChatManager.h"
#include "chat/WebSocketConnectionManager.h"
#include "platform/log.h"

namespace Log = Expo::Platform::Log;
using Expo::Chat::EscapeMarkup;
using Zelvo::Project::WebSocket::Scripts::Connection::ChatManager;
using Zelvo::Project::WebSocket::Scripts::Connection::WebSocketConnectionManager;

namespace {

void Show(Expo::Platform::Ref<Expo::Platform::GameObject>& object) {
    if (object) {
        object->SetActive(true);
    }
}

}  // namespace

void ChatUICommunicator::Awake() {
    chatUIInstance = gameObject().GetComponent<ChatUI>();
}

void ChatUICommunicator::OnEnable() {
    m_subscriptions.push_back(ChatManager::onChatMessageReceived.Subscribe(
        [this](const NewMessagePayload::Payload& m) { OnMessage(m); }));
    m_subscriptions.push_back(ChatManager::onChatUsersReceived.Subscribe([](const auto&) {}));
    m_subscriptions.push_back(ChatManager::onChatMessagesReceived.Subscribe(
        [this](const std::vector<NewMessagePayload::Payload>& m) { OnMessages(m); }));
    m_subscriptions.push_back(
        ChatManager::onStartNewChat.Subscribe([this](const std::string& id) { OnStartNewChat(id); }));
    // Relies on Awake having set chatUIInstance; without it, typed text is not forwarded to the
    // socket.
    if (chatUIInstance) {
        m_subscriptions.push_back(chatUIInstance->OnChatMessage.Subscribe(
            [this](const std::string& text, ChatUI::enumChatMessageType type) {
                OnChatMessage(text, type);
            }));
    }
}

void ChatUICommunicator::OnDisable() {
    // The handlers capture this and OnEnable appends a fresh set, so keeping the old ones would
    // handle each message twice after the component is enabled again.
    m_subscriptions.clear();
}

void ChatUICommunicator::StartChatThread() {
    if (ChatManager* chat = ChatManager::Instance()) {
        chat->StartChatThread(exhibitorId);
    }
}

void ChatUICommunicator::StopChatThread() {
    if (ChatManager* chat = ChatManager::Instance()) {
        chat->StopChatThread();
    }
}

void ChatUICommunicator::OnStartNewChat(const std::string& windowId) {
    ChatManager* chat = ChatManager::Instance();
    if (chat && !chat->currentExhibitorName.empty() && exhibitorNameText) {
        exhibitorNameText->SetText(EscapeMarkup(chat->currentExhibitorName));
    }
    Show(chatView);
    Show(inputArea);
    Show(sendButton);
    if (chatUIInstance) {
        chatUIInstance->resetTimeTag();
        chatUIInstance->ClearChatItems();
    }
    chatWindowId = windowId;
    // A text still waiting from the previous chat would otherwise swallow an own message with the
    // same words in the new one.
    m_awaitingEcho.clear();
    m_heldIds.clear();
}

// With 450 messages the first 50 are skipped and 400 are placed. The skipped ones still run
// through both filters, so their ids are remembered and their awaited echoes used up.
void ChatUICommunicator::OnMessages(const std::vector<NewMessagePayload::Payload>& messages) {
    // Of a long history only the newest part stays in the list, so the older messages are not
    // placed at all; they still move the time tag on, so the placed ones get the same tags.
    const std::size_t skipped =
        messages.size() > ChatUI::kMaxChatItems ? messages.size() - ChatUI::kMaxChatItems : 0;
    for (std::size_t i = 0; i < skipped; ++i) {
        const auto& message = messages[i];
        if (AlreadyHeld(message) || IsEchoOfShown(message) || !chatUIInstance) {
            continue;
        }
        const std::optional<Expo::Chat::ChatTimePoint> t =
            message.createdAt.empty() ? chatUIInstance->now() : Expo::Chat::ParseDateTime(message.createdAt);
        // Has to follow the same one-minute rule as ChatUI::PlaceBubble, or the first placed
        // message could get a different tag. A date that cannot be read leaves timeTag where it
        // is.
        if (t && *t - chatUIInstance->timeTag >= std::chrono::minutes(1)) {
            chatUIInstance->timeTag = *t;
        }
    }
    for (std::size_t i = skipped; i < messages.size(); ++i) {
        OnMessage(messages[i]);
    }
}

// Asking also records the id, so call it once per message: a second call for the same message
// would report it as held.
bool ChatUICommunicator::AlreadyHeld(const NewMessagePayload::Payload& message) {
    if (message.id == 0) {
        return false;  // no id: nothing to tell copies apart by
    }
    // A cleared window holds nothing any more.
    if (chatUIInstance && chatUIInstance->clearCount() != m_heldSince) {
        m_heldIds.clear();
        m_heldSince = chatUIInstance->clearCount();
    }
    // insert reports false in second when the id was already in the set.
    return !m_heldIds.insert(message.id).second;
}

bool ChatUICommunicator::IsEchoOfShown(const NewMessagePayload::Payload& message) {
    ChatManager* chat = ChatManager::Instance();
    const std::optional<std::int32_t> own = chat ? chat->GetOwnUserId() : std::nullopt;
    if (!own || message.sender != *own) {
        return false;
    }
    // Matched by text alone, taking the oldest equal entry. If "hi" is sent twice, two entries
    // wait and each echo uses up one, so a third own "hi" is shown.
    const auto echo = std::find(m_awaitingEcho.begin(), m_awaitingEcho.end(), message.message);
    if (echo == m_awaitingEcho.end()) {
        return false;
    }
    m_awaitingEcho.erase(echo);  // already shown when it was sent
    return true;
}

void ChatUICommunicator::OnMessage(const NewMessagePayload::Payload& message) {
    if (!chatUIInstance) {
        return;
    }
    ChatManager* chat = ChatManager::Instance();
    std::optional<Expo::Chat::ChatTimePoint> t;
    if (message.createdAt.empty()) {
        t = chatUIInstance->now();
    } else {
        t = Expo::Chat::ParseDateTime(message.createdAt);
        if (!t) {
            Log::Warning("chat: a message date that cannot be read: " + message.createdAt);
        }
    }
    // The order matters. The id check comes first so that a repeated copy does not use up an echo
    // awaited for another message with the same text; it also records the id of an echo, so the
    // same message in the history is dropped later.
    if (AlreadyHeld(message) || IsEchoOfShown(message)) {
        return;
    }
    const std::optional<std::int32_t> own = chat ? chat->GetOwnUserId() : std::nullopt;
    if (own && message.sender == *own) {
        chatUIInstance->AddChatMessage(EscapeMarkup(message.message), t,
                                       ChatUI::enumChatMessageType::MessageRight);
        return;
    }
    // Name and message are escaped separately, before the bold and italic tags are put around the
    // name; escaping the finished string would disable those tags as well.
    const std::string name = chat ? chat->currentExhibitorName : std::string();
    chatUIInstance->AddChatMessage(
        "<b><i>" + EscapeMarkup(name) + ": </i></b>" + EscapeMarkup(message.message), t,
        ChatUI::enumChatMessageType::MessageLeft);
}

void ChatUICommunicator::OnChatMessage(const std::string& text, ChatUI::enumChatMessageType type) {
    if (type != ChatUI::enumChatMessageType::MessageRight) {
        return;
    }
    WebSocketConnectionManager* socket = WebSocketConnectionManager::Instance();
    const bool open =
        socket && socket->websocket && socket->websocket->State() == Expo::Platform::WebSocketState::Open;
    // Nothing is queued here: an unsent text gets no echo, and its entry would hide a later own
    // message with the same words.
    if (!open) {
        if (chatUIInstance) {
            chatUIInstance->AddNoticeTag(kNotSentNotice);
        }
        return;
    }
    socket->SendSocketMessage(OutgoingPayload{"send", chatWindowId, text});
    // Queued as typed, without escaping, because IsEchoOfShown compares it with the raw text of
    // the incoming message.
    m_awaitingEcho.push_back(text);
}
