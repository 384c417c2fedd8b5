// What the chat backend does, apart from sockets: the REST routes, the
// socket frames, and the staff responder. The server feeds it requests and
// frames and pushes the frames it returns to the named users' sockets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chat/chat_store.h"
#include "common/chat_directory.h"

namespace Expo::Services::Chat {

// One answer of the staff responder: a message kind and its text.
struct StaffReply {
    std::string type = "text";
    std::string message;
};

struct ChatServiceOptions {
    bool staffResponder = true;  // a staff member answers a visitor's first message in a chat
    std::string staffReplyText;
    // Answers to the visitor's second, third, ... message in a chat, one each, until used up.
    std::vector<StaffReply> staffFollowUps;
};

// Follow-ups that show what the chat window does with each kind of text: a short one, a
// long one that wraps, several lines, and a picture message.
std::vector<StaffReply> LayoutStaffFollowUps();

// One text frame for every socket of one user.
struct Delivery {
    std::int64_t userId = 0;
    std::string frame;
};

struct HttpOutcome {
    int status = 200;
    std::string body;  // JSON
    std::vector<Delivery> deliveries;
};

struct FrameOutcome {
    std::vector<Delivery> deliveries;
    bool disconnect = false;  // the sender asked the server to close its socket
};

class ChatService {
public:
    ChatService(ChatStore& store, ChatDirectory directory, ChatServiceOptions options);

    // Answers one REST request; `target` is the path with its query. Never throws.
    HttpOutcome HandleHttp(std::string_view method, std::string_view target, std::string_view body);

    // The user named by the target's "authToken" query value; empty when missing or unknown.
    std::optional<ChatIdentity> Authenticate(std::string_view target) const;

    std::string WelcomeFrame(const ChatIdentity& user) const;  // sent on every new socket

    // Acts on one frame from a user's socket; malformed or refused frames yield nothing. Never throws.
    FrameOutcome HandleFrame(const ChatIdentity& sender, std::string_view text);

private:
    HttpOutcome Route(std::string_view method, std::string_view path, const ChatIdentity& user,
                      std::string_view body);
    HttpOutcome OpenChat(const ChatIdentity& user, std::string_view body);
    HttpOutcome History(const ChatIdentity& user, const std::string& windowId);
    FrameOutcome Send(const ChatIdentity& sender, const std::string& windowId, const std::string& text);
    std::optional<ChatIdentity> FindUser(std::int64_t userId) const;

    ChatStore& m_store;
    ChatDirectory m_directory;
    ChatServiceOptions m_options;
};

std::string_view TargetPath(std::string_view target);  // the target without its query
// The raw (not decoded) value of `key` in the target's query; empty when absent.
std::optional<std::string> QueryValue(std::string_view target, std::string_view key);
// The decoded value of `key` in a form-encoded body; empty when absent.
std::optional<std::string> FormValue(std::string_view body, std::string_view key);

}  // namespace Expo::Services::Chat
