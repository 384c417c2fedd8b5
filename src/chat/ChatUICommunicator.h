// The bridge between the chat window and the chat service: opens the chat with
// the stall's exhibitor, fills the window with the history and live messages,
// and sends what the visitor types over the chat socket.
//
// The backend echoes the visitor's own messages back; each text sent waits for
// its echo, which is then not shown a second time. A message the window already
// holds (by its id) is not placed again: a text sent while the history is loading
// comes back both as an echo and in the history. A text typed while the
// socket is not open is shown with a notice that it was not sent. What comes
// from the backend is shown as plain text: its markup is escaped.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_set>
#include <vector>

#include "chat/ChatUI.h"
#include "chat/NewMessagePayload.h"
#include "platform/engine.h"
#include "platform/ui.h"

class ChatUICommunicator final : public Expo::Platform::Component {
public:
    static constexpr const char* kNotSentNotice = "Not sent: the chat is not connected.";

    Expo::Platform::Ref<ChatUI> chatUIInstance;  // on the same object, taken when created
    Expo::Platform::Ref<Expo::Platform::UI::Text> exhibitorNameText;
    Expo::Platform::Ref<Expo::Platform::GameObject> chatView, inputArea, sendButton;
    std::string chatWindowId;
    // The exhibitor of the stall the visitor stands at (chat userId); -1 for none.
    std::int32_t exhibitorId = -1;

    void StartChatThread();  // Opens the chat with exhibitorId.
    void StopChatThread();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnStartNewChat(const std::string& windowId);
    void OnMessages(const std::vector<NewMessagePayload::Payload>& messages);
    void OnMessage(const NewMessagePayload::Payload& message);
    void OnChatMessage(const std::string& text, ChatUI::enumChatMessageType type);
    bool IsEchoOfShown(const NewMessagePayload::Payload& message);  // Consumes the awaited echo.
    bool AlreadyHeld(const NewMessagePayload::Payload& message);     // Marks it held when new.

    std::vector<Expo::Platform::Subscription> m_subscriptions;
    std::deque<std::string> m_awaitingEcho;  // own texts sent, oldest first
    std::unordered_set<std::int32_t> m_heldIds;  // backend ids of the messages this window holds
    std::uint64_t m_heldSince = 0;               // the window's clear count when m_heldIds began
};
