/*
 * Receives push messages over a WebSocket to a relay and reconnects after a delay when the
 * connection ends. A successful dependency check opens the first connection; the client then
 * registers with its token, and the relay's token frame completes the registration. Poll() drives
 * everything: it dispatches socket events, whose listeners queue tokens and messages, then
 * reconnects if due, then runs the base class's poll.
 */
#include "platform/relay/relay_push.h"

#include <utility>

#include "platform/log.h"
#include "platform/relay/relay_wire.h"

namespace Expo::Platform {

RelayPushMessaging::RelayPushMessaging(RelayPushOptions options) : m_options(std::move(options)) {}

RelayPushMessaging::~RelayPushMessaging() = default;

// A missing address or socket factory counts as missing, an address that does not parse as
// invalid. The result is queued on every call, including repeated ones.
void RelayPushMessaging::CheckAndFixDependenciesAsync(std::function<void(PushDependencyStatus)> onDone) {
    PushDependencyStatus status = PushDependencyStatus::Available;
    if (m_options.relayUrl.empty() || !m_options.sockets) {
        status = PushDependencyStatus::UnavailableMissing;
    } else if (!ParseWebSocketUrl(m_options.relayUrl + Relay::kConnectPath)) {
        status = PushDependencyStatus::UnavailableInvalid;
    }
    // Connects only once however often the check is repeated; later connections come from Poll().
    if (status == PushDependencyStatus::Available && !m_started) {
        m_started = true;
        Connect();
    }
    QueueDependencyResult(std::move(onDone), status);
}

// An open socket is not enough: the relay must also have answered with a token on this connection.
bool RelayPushMessaging::Connected() const {
    return m_registered && m_socket && m_socket->State() == WebSocketState::Open;
}

void RelayPushMessaging::Connect() {
    m_socket = m_options.sockets();
    m_registered = false;
    m_closed = false;
    ++m_connections;
    // No socket was made, so this counts as a closed connection and Poll() tries again after the
    // delay.
    if (!m_socket) {
        m_closed = true;
        m_reconnectAt = std::chrono::steady_clock::now() + m_options.reconnectDelay;
        return;
    }
    WebSocket* socket = m_socket.get();
    m_listeners.clear();
    // Sends the token held so far, so a reconnect presents the one received earlier.
    m_listeners.push_back(socket->AddOpenListener([this] {
        Relay::RelayFrame hello;
        hello.type = "register";
        hello.token = m_token;
        m_socket->Send(Json::ToJson(hello));
    }));
    m_listeners.push_back(socket->AddMessageListener([this](const std::string& text) { OnFrame(text); }));
    m_listeners.push_back(
        socket->AddErrorListener([](const std::string& text) { Log::Warning("Push relay: " + text); }));
    m_listeners.push_back(socket->AddCloseListener([this](int, const std::string&) { OnClosed(); }));
    // A connect refused at once takes the same path as a later close, which schedules the retry.
    if (!socket->Connect(m_options.relayUrl + Relay::kConnectPath)) {
        OnClosed();
    }
}

void RelayPushMessaging::OnFrame(const std::string& text) {
    Relay::RelayFrame frame;
    if (!Json::FromJson(text, frame)) {
        Log::Warning("Push relay: unreadable frame ignored");
        return;
    }
    if (frame.type == "token") {
        if (frame.token.empty()) {
            return;
        }
        // Any non-empty token confirms the registration, but only a changed one is queued:
        // receiving "a", then "a" again after a reconnect, then "b" queues "a" and "b".
        m_registered = true;
        if (frame.token != m_token) {
            m_token = frame.token;
            Log::Info("Push relay: registration token received");
            QueueToken(m_token);
        }
    } else if (frame.type == "message") {
        PushMessage message;
        message.From = std::move(frame.from);
        message.MessageId = std::move(frame.message_id);
        if (frame.has_notification) {
            message.Notification =
                PushNotification{std::move(frame.notification.title), std::move(frame.notification.body)};
        }
        QueueMessage(std::move(message));
    }
}

// Can run inside the socket's own dispatch, so it must not replace the socket; it only records
// when the next attempt is due.
void RelayPushMessaging::OnClosed() {
    m_registered = false;
    m_closed = true;
    m_reconnectAt = std::chrono::steady_clock::now() + m_options.reconnectDelay;
}

void RelayPushMessaging::Poll() {
    if (m_socket) {
        m_socket->DispatchMessageQueue();  // listeners only set flags; reconnecting waits for below
    }
    // Connect() clears m_closed, so each close leads to one attempt, not one per poll.
    if (m_started && m_closed && std::chrono::steady_clock::now() >= m_reconnectAt) {
        Connect();
    }
    PushMessaging::Poll();
}

}  // namespace Expo::Platform
