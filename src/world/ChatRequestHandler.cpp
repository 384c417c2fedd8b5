/*
 * Carries a chat request from one visitor to another and back over network calls, with the outcome
 * kept in the hub's ConnectionData. A click on another avatar's plate either opens the accepted
 * conversation or sends a request through that avatar; its owner's client queues the request and
 * shows one at a time. The owner's answer travels through the same avatar to the asker's client,
 * which updates its own lists and, on acceptance, opens the channel. Names are the only address,
 * so each avatar must have announced its name before its owner can ask or answer.
 */
#include "world/ChatRequestHandler.h"

#include <algorithm>

#include "chat/ChannelSelector.h"
#include "chat/RoomChatManager.h"
#include "platform/log.h"
#include "world/MultiplayerReferenceManager.h"
#include "world/UserInfoUiController.h"

namespace Zelvo::Project::Scripts::Multiplayer {

using namespace Expo::Platform;
using Chat::ChannelSelector;

namespace {

MultiplayerReferenceManager* Hub() {
    return MultiplayerReferenceManager::Instance();
}

bool Contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Keeps the lists free of duplicates: a second request to the same visitor is sent again but
// leaves one entry in requestSentTo.
void AddOnce(std::vector<std::string>& list, const std::string& name) {
    if (!Contains(list, name)) {
        list.push_back(name);
    }
}

void Remove(std::vector<std::string>& list, const std::string& name) {
    std::erase(list, name);
}

// The string arguments of a call, or false when it has another shape.
bool Strings(const std::vector<Json::Value>& args, std::size_t count, std::string* out) {
    // The count must match exactly, and out needs room for that many strings. When a later
    // argument is no string, the earlier ones have already been written, so the caller must not
    // use out after false.
    if (args.size() != count) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!args[i].IsString()) {
            return false;
        }
        out[i] = args[i].StringRef();
    }
    return true;
}

// The send button, the chat input and the block button.
void DisableSending(MultiplayerReferenceManager& hub) {
    if (Chat::ChatManager* chat = hub.chatManager.get()) {
        chat->SetSendingEnabled(false);
    }
}

void AppendToCurrentChannel(MultiplayerReferenceManager& hub, const std::string& text) {
    // Adds to the text on display instead of replacing it, so the conversation so far stays
    // readable.
    if (Chat::ChatManager* chat = hub.chatManager.get(); chat != nullptr && chat->currentChannelText) {
        chat->currentChannelText->SetText(chat->currentChannelText->text() + text);
    }
}

// Puts a single space into the chat input and sends it: that opens the private channel on
// both sides.
void OpenPrivateChannel(MultiplayerReferenceManager& hub) {
    if (Chat::ChatManager* chat = hub.chatManager.get()) {
        if (chat->inputFieldChat) {
            chat->inputFieldChat->SetText(" ");
        }
        chat->OnClickSend();
    }
}

void ShowChatWindow(MultiplayerReferenceManager& hub) {
    if (UI::UIView* window = hub.chatCanvas.get();
        window != nullptr && !window->isShowing() && !window->isVisible()) {
        window->Show();
    }
}

}  // namespace

// An avatar without a NetworkView counts as nobody's here, unlike in CharacterTriggerController,
// where it counts as local: without a view no call could be sent or received.
bool ChatRequestHandler::IsMine() const {
    return m_view && m_view->IsMine();
}

std::string ChatRequestHandler::AnnouncedBy(int actorNumber) {
    std::string name;
    ForEachComponent(true, [&](Component& c) {
        auto* handler = dynamic_cast<ChatRequestHandler*>(&c);
        // Handlers with no name yet are passed over, so they cannot hide another avatar of the
        // same player that has announced one. An avatar already marked for destruction no longer
        // speaks for its owner.
        if (handler != nullptr && handler->m_view && handler->m_view->ownerActorNumber() == actorNumber &&
            !handler->chatUsername.empty() && !handler->gameObject().IsDestroyPending()) {
            name = handler->chatUsername;
            return false;
        }
        return true;
    });
    return name;
}

bool ChatRequestHandler::SentByNamed(const std::string& name, const RealtimePlayer& sender,
                                     const char* call) const {
    // The empty name is refused first: AnnouncedBy returns an empty string for a player who
    // announced nothing, and the two would otherwise compare equal.
    if (name.empty() || AnnouncedBy(sender.actorNumber) != name) {
        Log::Warning(std::string(call) + " ignored: its sender is not the visitor it names");
        return false;
    }
    return true;
}

// Shared entry check of the two answer calls. These go to all other clients, so a name that does
// not match is the ordinary case for everyone but the asker and is logged as information, while a
// wrong sender is logged as a warning.
MultiplayerReferenceManager* ChatRequestHandler::AnswerToMe(const std::string& username,
                                                            const std::string& answeredBy,
                                                            const RealtimePlayer& sender,
                                                            const char* call) const {
    MultiplayerReferenceManager* hub = Hub();
    if (!SentByNamed(answeredBy, sender, call) || hub == nullptr) {
        return nullptr;
    }
    if (hub->chatUsername != username) {
        Log::Info("chatUsername did not match");
        return nullptr;
    }
    return hub;
}

void ChatRequestHandler::Awake() {
    m_view = GetComponent<NetworkView>();
    if (!userInfoUiController) {
        userInfoUiController = gameObject().GetComponentInChildren<UserInfoUiController>(true);
    }
    NetworkView* view = m_view.get();
    if (view == nullptr) {
        return;
    }
    // The closures registered below stay with the view, so they hold a Ref instead of this; a call
    // that arrives after the component is gone finds it empty and is dropped.
    Ref<ChatRequestHandler> self(this);
    // Wraps each receiver in the same shape check, so the receivers can rely on their strings
    // being there. For example, kShowChatRequest with a single string, or with a number as its
    // second argument, is dropped with a warning.
    auto on = [&](const char* method, std::size_t count, auto apply) {
        view->RegisterRpc(method, [self, method, count, apply](const std::vector<Json::Value>& args,
                                                               const RealtimePlayer& sender) {
            // Two is the largest count registered below; a call with more arguments needs a larger
            // array here.
            std::string s[2];
            if (!self) {
                return;
            }
            if (!Strings(args, count, s)) {
                Log::Warning(std::string("Malformed ") + method + " dropped");
                return;
            }
            apply(*self, s, sender);
        });
    };
    on(kSendChatUserName, 1, [](ChatRequestHandler& h, std::string* s, const RealtimePlayer& p) {
        h.RPC_SendChatUserName(s[0], p);
    });
    on(kShowChatRequest, 2, [](ChatRequestHandler& h, std::string* s, const RealtimePlayer& p) {
        h.RPCShowChatRequest(s[0], s[1], p);
    });
    on(kAcceptRequest, 2, [](ChatRequestHandler& h, std::string* s, const RealtimePlayer& p) {
        h.RpcAcceptRequest(s[0], s[1], p);
    });
    on(kRejectedRequest, 2, [](ChatRequestHandler& h, std::string* s, const RealtimePlayer& p) {
        h.RpcRejectedRequest(s[0], s[1], p);
    });
    on(kBlockUser, 2,
       [](ChatRequestHandler& h, std::string* s, const RealtimePlayer& p) { h.RPCBlockUser(s[0], s[1], p); });
}

void ChatRequestHandler::Start() {
    // A later zone: the chat is connected already, so the new avatar announces the name itself.
    MultiplayerReferenceManager* hub = Hub();
    if (hub != nullptr && !hub->chatUsername.empty() && hub->chatManager && hub->chatManager->isConnected) {
        SendChatUserName();
    }
}

// Sends the name without storing it in chatUsername; that happens in the receiver, on this client
// as on the others.
void ChatRequestHandler::SendChatUserName() {
    MultiplayerReferenceManager* hub = Hub();
    if (!IsMine() || hub == nullptr || hub->chatUsername.empty()) {
        return;
    }
    m_view->RPC(kSendChatUserName, RpcTarget::AllBuffered, {hub->chatUsername});
}

void ChatRequestHandler::RPC_SendChatUserName(const std::string& _chatUsername,
                                              const RealtimePlayer& sender) {
    // SentByNamed rests on this check: if another player could set the name on this avatar, the
    // owner's calls would be matched against the wrong name.
    if (!m_view || sender.actorNumber != m_view->ownerActorNumber()) {
        Log::Warning(std::string(kSendChatUserName) + " ignored: not sent by the avatar's owner");
        return;
    }
    chatUsername = _chatUsername;
    if (UserInfoUiController* plate = userInfoUiController.get()) {
        plate->SetChatUserName(_chatUsername);
    }
}

void ChatRequestHandler::OnChatButtonClick() {
    MultiplayerReferenceManager* hub = Hub();
    if (hub == nullptr || chatUsername.empty()) {
        return;
    }
    // Set before the branch because SendRequest reads it as the addressee, and BlockUser later
    // acts on the same field.
    hub->destinationUsername = chatUsername;
    if (Contains(hub->connectionData.acceptedBy, chatUsername)) {
        Chat::ChatManager* chat = hub->chatManager.get();
        // Per peer: a conversation with somebody else must not stand in for this one.
        if (ChannelSelector* entry = chat != nullptr ? chat->Entry(chatUsername) : nullptr) {
            entry->SelectAction();
        } else {
            OpenPrivateChannel(*hub);
        }
        ShowChatWindow(*hub);
    } else {
        SendRequest();
    }
    hub->connectionListupdated.Raise();
}

void ChatRequestHandler::SendRequest() {
    MultiplayerReferenceManager* hub = Hub();
    if (hub == nullptr || !m_view) {
        return;
    }
    // Sent through the avatar that was clicked, so that the copy on its owner's client is the one
    // that passes IsMine. If A clicks B's plate, the call carries (B, A): B's client queues A, and
    // a third client C only logs it.
    m_view->RPC(kShowChatRequest, RpcTarget::All, {hub->destinationUsername, hub->chatUsername});
    AddOnce(hub->connectionData.requestSentTo, hub->destinationUsername);
}

void ChatRequestHandler::RPCShowChatRequest(const std::string& _destinationUsername,
                                            const std::string& _requestedUsername,
                                            const RealtimePlayer& sender) {
    if (!SentByNamed(_requestedUsername, sender, kShowChatRequest)) {
        return;
    }
    MultiplayerReferenceManager* hub = Hub();
    if (!IsMine()) {
        // The request is queued only on the owner's own copy, and only if the addressee is both
        // this client's chat name and the name this avatar announced.
        Log::Info("PV not is mine");
    } else if (hub == nullptr || _destinationUsername != hub->chatUsername ||
               _destinationUsername != chatUsername) {
        Log::Info("chatUsername did not match");
    } else {
        Log::Info("Show Chat Request");
        requestedUsername.push_back(_requestedUsername);
        // Only the first entry opens the panel. With three requests in a row the size goes 1, 2,
        // 3, and the second and third wait until ShowNextRequest reaches them.
        if (requestedUsername.size() == 1) {
            if (hub->chatRequestPanelMessage) {
                hub->chatRequestPanelMessage->SetText(
                    UserInfoUiController::AsPlainText(ChannelSelector::DisplayName(_requestedUsername)));
            }
            if (hub->chatRequestPanel) {
                hub->chatRequestPanel->Show();
            }
        }
    }
    if (hub != nullptr) {
        hub->connectionListupdated.Raise();
    }
}

// Expects the answered request to have been removed already, since it shows the front of the
// queue. With an empty queue it returns without touching the panel.
void ChatRequestHandler::ShowNextRequest() {
    MultiplayerReferenceManager* hub = Hub();
    if (hub == nullptr || requestedUsername.empty()) {
        return;
    }
    if (hub->chatRequestPanelMessage) {
        hub->chatRequestPanelMessage->SetText(
            "Message request from " +
            UserInfoUiController::AsPlainText(ChannelSelector::DisplayName(requestedUsername.front())));
    }
    if (hub->chatRequestPanel) {
        hub->chatRequestPanel->Show();
    }
}

void ChatRequestHandler::AcceptRequest() {
    MultiplayerReferenceManager* hub = Hub();
    if (hub == nullptr || requestedUsername.empty() || !m_view) {
        return;
    }
    const std::string x = requestedUsername.front();
    ConnectionData& lists = hub->connectionData;
    // Whatever stood between the two before, the name ends up in acceptedBy alone: an old
    // rejection and an own pending request to the same visitor are both cleared.
    Remove(lists.rejectedBy, x);
    AddOnce(lists.acceptedBy, x);
    Remove(lists.requestSentTo, x);
    hub->connectionListupdated.Raise();
    hub->StoreConnectionData();
    // Others is enough, as this client's lists were updated above. The asker's client opens the
    // channel, so nothing is sent into the chat from here.
    m_view->RPC(kAcceptRequest, RpcTarget::Others, {x, hub->chatUsername});
    requestedUsername.erase(requestedUsername.begin());
    ShowNextRequest();
}

// Changes none of the three lists: rejectedBy names those who turned this visitor down, so the
// entry is made on the asker's client by RpcRejectedRequest.
void ChatRequestHandler::RejectedRequest() {
    MultiplayerReferenceManager* hub = Hub();
    if (hub == nullptr || requestedUsername.empty() || !m_view) {
        return;
    }
    m_view->RPC(kRejectedRequest, RpcTarget::Others, {requestedUsername.front(), hub->chatUsername});
    // Erased only after the call has read the front, and before ShowNextRequest, which would
    // otherwise show the same visitor again.
    requestedUsername.erase(requestedUsername.begin());
    ShowNextRequest();
    hub->StoreConnectionData();
}

void ChatRequestHandler::RpcAcceptRequest(const std::string& username, const std::string& acceptedByUser,
                                          const RealtimePlayer& sender) {
    MultiplayerReferenceManager* hub = AnswerToMe(username, acceptedByUser, sender, kAcceptRequest);
    if (hub == nullptr) {
        return;
    }
    ConnectionData& lists = hub->connectionData;
    // Consent runs one way: only a visitor this one asked can open a conversation with it.
    if (!Contains(lists.requestSentTo, acceptedByUser)) {
        Log::Warning(std::string(kAcceptRequest) + " ignored: no request was sent to that visitor");
        return;
    }
    AddOnce(lists.acceptedBy, acceptedByUser);
    Remove(lists.requestSentTo, acceptedByUser);
    // OpenPrivateChannel takes no recipient, so the peer is put into the hub first, as in
    // OnChatButtonClick.
    hub->destinationUsername = acceptedByUser;
    OpenPrivateChannel(*hub);
    ShowChatWindow(*hub);
    hub->connectionListupdated.Raise();
    hub->StoreConnectionData();
}

void ChatRequestHandler::RpcRejectedRequest(const std::string& username, const std::string& rejectedByUser,
                                            const RealtimePlayer& sender) {
    MultiplayerReferenceManager* hub = AnswerToMe(username, rejectedByUser, sender, kRejectedRequest);
    if (hub == nullptr) {
        return;
    }
    // With B rejecting, requestSentTo goes from [B] to [] and rejectedBy from [] to [B]. A later
    // click on B's plate still sends a new request, because OnChatButtonClick looks only at
    // acceptedBy.
    AddOnce(hub->connectionData.rejectedBy, rejectedByUser);
    Remove(hub->connectionData.requestSentTo, rejectedByUser);
    hub->connectionListupdated.Raise();
    hub->StoreConnectionData();
}

// Blocks the visitor in destinationUsername, the peer last chosen, and not the owner of this
// avatar. With the name gone from acceptedBy, the next click on that visitor's plate sends a
// request instead of opening the chat.
void ChatRequestHandler::BlockUser() {
    MultiplayerReferenceManager* hub = Hub();
    if (hub == nullptr || !m_view) {
        return;
    }
    Remove(hub->connectionData.acceptedBy, hub->destinationUsername);
    hub->connectionListupdated.Raise();
    hub->StoreConnectionData();
    m_view->RPC(kBlockUser, RpcTarget::AllBuffered, {hub->destinationUsername, hub->chatUsername});
}

void ChatRequestHandler::RPCBlockUser(const std::string& username, const std::string& blockedByUser,
                                      const RealtimePlayer& sender) {
    Log::Info("user" + username);
    Log::Info("blockedByUser " + blockedByUser);
    MultiplayerReferenceManager* hub = Hub();
    // Every client that receives the call gets this far; only the one whose chat name is the
    // blocked one goes on.
    if (!SentByNamed(blockedByUser, sender, kBlockUser) || hub == nullptr || hub->chatUsername != username) {
        return;
    }
    ConnectionData& lists = hub->connectionData;
    // The lists are changed before the chat is touched, so the block is recorded even without a
    // chat manager.
    AddOnce(lists.rejectedBy, blockedByUser);
    Remove(lists.requestSentTo, blockedByUser);
    Remove(lists.acceptedBy, blockedByUser);
    hub->blockedUser = blockedByUser;
    Chat::ChatManager* chat = hub->chatManager.get();
    if (chat != nullptr) {
        chat->UpdateFriends();
        // Sending is switched off only while the blocker's channel is the selected one; a
        // conversation with somebody else stays usable.
        if (chat->_selectedChannelName == blockedByUser) {
            DisableSending(*hub);
        }
    }
    AppendToCurrentChannel(*hub, kYouHaveBeenBlockedText);
    if (ChannelSelector* entry = chat != nullptr ? chat->Entry(blockedByUser) : nullptr) {
        entry->blockMessage = kYouHaveBeenBlockedText;
    }
    hub->connectionListupdated.Raise();
    hub->StoreConnectionData();
}

}  // namespace Zelvo::Project::Scripts::Multiplayer
