// ChatManager: the visitor-exhibitor chat service. Signs in to the chat
// backend with the visitor's token, opens the chat socket, keeps the visitor's
// own chat profile and the list of all chat users, opens and ends the one
// current chat with an exhibitor and loads its history, and passes each new
// message of the current chat on to the chat window.
//
// (The room text chat between visitors has a class of the same short name in
// another namespace; this file is named after its role to keep them apart.)
//
// The chat backend's REST interface is plain: GET or POST with the token in the
// query, the body read as JSON whatever the HTTP status, and only a network
// failure reported as such.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chat/NewMessagePayload.h"
#include "chat/Participant.h"
#include "platform/engine.h"

namespace Expo::Platform {
struct Config;
struct HttpResponse;
}  // namespace Expo::Platform

namespace Zelvo::Project::WebSocket::Scripts::Connection {

class ChatManager final : public Expo::Platform::Component, public Expo::Platform::Holder<ChatManager> {
public:
    using Participants = std::optional<std::vector<Participant>>;
    using Message = NewMessagePayload::Payload;

    // The users list (or none) has arrived, and on GetCachedOtherUsers().
    static inline Expo::Platform::OwnedEvent<ChatManager, const Participants&> onChatUsersReceived;
    // A new message of the current chat arrived over the socket.
    static inline Expo::Platform::OwnedEvent<ChatManager, const Message&> onChatMessageReceived;
    // A chat's history arrived and is not empty.
    static inline Expo::Platform::OwnedEvent<ChatManager, const std::vector<Message>&> onChatMessagesReceived;
    // The backend opened a chat with an exhibitor; its window id.
    static inline Expo::Platform::OwnedEvent<ChatManager, const std::string&> onStartNewChat;
    // The current chat was stopped.
    static inline Expo::Platform::OwnedEvent<ChatManager> onStopCurrentChat;

    std::optional<Participant> selfProfile;
    Participants otherProfiles;  // none until the first answer
    std::string token;           // "" when not signed in
    std::int32_t currentExhibitorId = -1;
    std::string currentExhibitorName;
    std::optional<std::string> currentChatWindowId;  // none initially, "" after StopChatThread

    std::string restBaseUrl;  // http(s)://chat-host, no trailing '/'

    void ApplySettings(const Expo::Platform::Config& config);  // Takes the chat REST base URL.

    void InitChat(const std::string& token);         // Opens the socket and fetches both profiles.
    void StartChatThread(std::int32_t exhibitorId);  // Opens a chat with that exhibitor's chat userId.
    void StopChatThread();                           // Ends the current chat on the client only.
    void CloseChat();                                // Ends the service for this sign-in.
    void GetCachedOtherUsers();                      // Raises onChatUsersReceived with the cache.
    std::string GetCurrentExhibitorName() const { return currentExhibitorName; }
    void GetAllChatMessages(const std::string& chatWindowId);  // Starts the history request.
    // The visitor's chat userId; none before the own profile arrived, after CloseChat or when it failed.
    std::optional<std::int32_t> GetOwnUserId() const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Expo::Platform::Task GetSelfProfileCo(std::string token, std::uint64_t signIn);
    Expo::Platform::Task GetAllUsersCo(std::string token, std::uint64_t signIn);
    Expo::Platform::Task InitChatThreadCo(std::int32_t exhibitorId, std::string token, std::uint64_t signIn);
    Expo::Platform::Task GetAllChatMessagesCo(std::string chatWindowId, std::string token,
                                              std::uint64_t signIn);

    std::string Url(const std::string& path, const std::string& withToken) const;
    bool Stale(std::uint64_t signIn) const;  // The sign-in changed since the request went out (logged).
    static bool NetworkFailed(const Expo::Platform::HttpResponse& response,
                              const std::string& withToken);  // No answer at all (logged).
    void OnChatNewMessageReceived(const NewMessagePayload& newMessagePayload);

    // Counts sign-ins and sign-outs, so that an answer to a request of an earlier sign-in
    // never lands in the current one.
    std::uint64_t m_signIn = 0;
    std::vector<Expo::Platform::Subscription> m_socketSubscriptions;
};

}  // namespace Zelvo::Project::WebSocket::Scripts::Connection
