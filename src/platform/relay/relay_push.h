// The push service over the stand-in push relay: a WebSocket to the relay's
// "/connect", a registration token handed out by the relay, and the messages the
// backend sends to that token. A dropped connection is opened again after a
// pause, presenting the token it had so the backend's address stays valid. The
// token lives in memory only and is never logged.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/push.h"
#include "platform/websocket.h"

namespace Expo::Platform {

struct RelayPushOptions {
    std::string relayUrl;  // "ws://127.0.0.1:PORT" (the relay's base; "/connect" is appended)
    WebSocketFactory sockets;
    std::chrono::milliseconds reconnectDelay{2000};
};

class RelayPushMessaging final : public PushMessaging {
public:
    explicit RelayPushMessaging(RelayPushOptions options);
    ~RelayPushMessaging() override;

    // Available once a relay address and a socket factory are set (the connection then starts);
    // UnavailableMissing without them, UnavailableInvalid for an address that is not ws:// or wss://.
    void CheckAndFixDependenciesAsync(std::function<void(PushDependencyStatus)> onDone) override;
    void Poll() override;                              // Dispatches the socket, reconnects.
    bool Connected() const;                            // The relay has confirmed a token.
    int Connections() const { return m_connections; }  // Connection attempts so far.

private:
    void Connect();
    void OnFrame(const std::string& text);
    void OnClosed();

    RelayPushOptions m_options;
    std::unique_ptr<WebSocket> m_socket;
    std::vector<Subscription> m_listeners;  // on m_socket
    std::string m_token;
    bool m_started = false;
    bool m_registered = false;
    bool m_closed = false;
    int m_connections = 0;
    std::chrono::steady_clock::time_point m_reconnectAt{};
};

}  // namespace Expo::Platform
