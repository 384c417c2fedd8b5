// The client's one connection to the chat backend's WebSocket. Received frames
// wait in the WebSocket client's queue and are handled here once per frame, on
// the main loop, in arrival order; each becomes one of three typed
// notifications. Outgoing records are sent as JSON text frames.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chat/InitChatPayload.h"
#include "chat/NewMessagePayload.h"
#include "chat/OutgoingPayload.h"
#include "chat/WelcomePayload.h"
#include "platform/engine.h"
#include "platform/websocket.h"

namespace Expo::Platform {
struct Config;
}

namespace Zelvo::Project::WebSocket::Scripts::Connection {

class WebSocketConnectionManager final : public Expo::Platform::Component,
                                         public Expo::Platform::Holder<WebSocketConnectionManager> {
public:
    static inline Expo::Platform::OwnedEvent<WebSocketConnectionManager, const WelcomePayload&> onChatWelcome;
    static inline Expo::Platform::OwnedEvent<WebSocketConnectionManager, const NewMessagePayload&>
        onChatNewMessageReceived;
    static inline Expo::Platform::OwnedEvent<WebSocketConnectionManager, const InitChatPayload&>
        onChatInitialized;
    static inline Expo::Platform::OwnedEvent<WebSocketConnectionManager> onChatConnected;
    static inline Expo::Platform::OwnedEvent<WebSocketConnectionManager> onChatDisconnected;

    std::string BASE_SERVER_URL;  // the chat backend's host name
    std::string BASE_SOCKET_URL;  // ws(s)://host/ws?authToken= ; the token is appended

    // The current connection; none before the first InitSocket, kept (closed) after CloseSocket.
    std::unique_ptr<Expo::Platform::WebSocket> websocket;

    void ApplySettings(const Expo::Platform::Config& config);  // Takes the host and socket URL prefix.

    // Opens a new connection with the token; the previous one is retired: closed without a
    // "disconnect" frame, and its frames are no longer handled.
    void InitSocket(const std::string& token);
    void SendSocketMessage(const OutgoingPayload& payload);  // Sends while open; otherwise drops it.
    void CloseSocket();  // Sends "disconnect" (while open), then closes; nothing without a connection.

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

private:
    void DispatchMessageQueue();
    bool Busy() const;
    void OnOpen();
    void OnError(const std::string& text);
    void OnClose(int code);
    void OnMessage(const std::string& text);

    Expo::Platform::Subscription m_ioSource;
    std::vector<Expo::Platform::Subscription> m_listeners;              // on `websocket`
    std::vector<std::unique_ptr<Expo::Platform::WebSocket>> m_retired;  // closing; destroyed once closed
    std::string m_token;  // kept only to keep it out of logged error texts
};

}  // namespace Zelvo::Project::WebSocket::Scripts::Connection
