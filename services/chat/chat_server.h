// The stand-in chat backend: the REST interface and the chat WebSocket on one
// port, state in SQLite, users from a ChatDirectory. Serves on its own thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chat/chat_service.h"
#include "common/chat_directory.h"

namespace Expo::Services::Chat {

struct ChatServerOptions {
    std::string bindAddress = "127.0.0.1";
    std::uint16_t port = 0;                              // 0: any free port
    std::string databasePath;                            // "" or ":memory:": in memory
    std::chrono::milliseconds keepAliveInterval{20000};  // "p" to every socket this often; 0: never
    bool staffResponder = true;  // a staff member answers a visitor's first message in a chat
    std::string staffReplyText =
        "Thank you for your message! Someone from our team will be with you shortly.";
    std::vector<StaffReply> staffFollowUps = LayoutStaffFollowUps();  // answers to later messages
    // Both set: REST and the socket are served over TLS (https, wss) with this PEM chain and key.
    std::string tlsCertificateFile;
    std::string tlsKeyFile;
};

class ChatServer {
public:
    ChatServer(ChatServerOptions options, ChatDirectory directory);
    ~ChatServer();  // Stops the server.
    ChatServer(const ChatServer&) = delete;
    ChatServer& operator=(const ChatServer&) = delete;

    // Opens the database, binds and starts serving; the bound port, or 0 when that failed (logged).
    std::uint16_t Start();
    // Closes every connection and joins the server's thread; idempotent. Not from the server's thread.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace Expo::Services::Chat
