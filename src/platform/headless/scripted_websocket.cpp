/*
 * Moves a socket through its states on the test's orders and queues the notifications that a peer
 * would cause. Connect, PeerOpen and End take it from Idle through Connecting and Open to Closed,
 * and each checks the current state first, so a call out of turn changes nothing. The pool shares
 * one slot with each socket it makes, which lets a test ask for a socket that its owner has
 * already destroyed.
 */
#include "platform/headless/scripted_websocket.h"

#include <algorithm>

namespace Expo::Platform {

ScriptedWebSocket::ScriptedWebSocket() = default;

ScriptedWebSocket::~ScriptedWebSocket() {
    // A socket made outside a pool has no slot to empty.
    if (m_slot) {
        m_slot->socket = nullptr;
    }
}

bool ScriptedWebSocket::Connect(const std::string& url) {
    // The URL is checked first, so a malformed one leaves the socket Idle and free to connect
    // later.
    if (!ParseWebSocketUrl(url) || !ExchangeState(WebSocketState::Idle, WebSocketState::Connecting)) {
        return false;
    }
    m_url = url;
    return true;
}

bool ScriptedWebSocket::Send(const std::string& text) {
    if (State() != WebSocketState::Open) {
        return false;
    }
    m_sent.push_back(text);
    return true;
}

bool ScriptedWebSocket::SentAsBinary(std::size_t index) const {
    return std::find(m_binary.begin(), m_binary.end(), index) != m_binary.end();
}

bool ScriptedWebSocket::SendBinary(const std::string& bytes) {
    if (!Send(bytes)) {
        return false;
    }
    // Send has just appended the frame, so its index is the last one.
    m_binary.push_back(m_sent.size() - 1);
    return true;
}

void ScriptedWebSocket::Close(int code, const std::string& reason) {
    // Read before End changes the state, since the recorded request and the reported code both
    // depend on it.
    const bool wasOpen = State() == WebSocketState::Open;
    if (!m_closeRequest && (wasOpen || State() == WebSocketState::Connecting)) {
        m_closeRequest = CloseRequest{code, reason};
    }
    End(wasOpen ? code : kWebSocketCloseAbnormal, wasOpen ? reason : "");
}

void ScriptedWebSocket::PeerOpen() {
    if (ExchangeState(WebSocketState::Connecting, WebSocketState::Open)) {
        QueueOpen();
    }
}

void ScriptedWebSocket::PeerMessage(const std::string& text) {
    if (State() == WebSocketState::Open || State() == WebSocketState::Closing) {
        QueueMessage(text);
    }
}

void ScriptedWebSocket::PeerError(const std::string& text) {
    const WebSocketState state = State();
    if (state == WebSocketState::Connecting || state == WebSocketState::Open ||
        state == WebSocketState::Closing) {
        // Closed is set before anything is queued, so a later Close or PeerClose finds nothing
        // left to end and queues no second close.
        SetState(WebSocketState::Closed);
        QueueError(text);
        QueueClose(kWebSocketCloseAbnormal, "");
    }
}

void ScriptedWebSocket::PeerClose(int code, const std::string& reason) {
    End(code, reason);
}

bool ScriptedWebSocket::End(int code, const std::string& reason) {
    const WebSocketState state = State();
    if (state != WebSocketState::Connecting && state != WebSocketState::Open &&
        state != WebSocketState::Closing) {
        return false;
    }
    SetState(WebSocketState::Closed);
    QueueClose(code, reason);
    return true;
}

WebSocketFactory ScriptedWebSocketPool::Factory() {
    return [this]() -> std::unique_ptr<WebSocket> {
        auto socket = std::make_unique<ScriptedWebSocket>();
        socket->m_slot = std::make_shared<ScriptedWebSocket::Slot>();
        socket->m_slot->socket = socket.get();
        m_slots.push_back(socket->m_slot);
        return socket;
    };
}

ScriptedWebSocket* ScriptedWebSocketPool::At(std::size_t index) const {
    return index < m_slots.size() ? m_slots[index]->socket : nullptr;
}

ScriptedWebSocket* ScriptedWebSocketPool::Last() const {
    return m_slots.empty() ? nullptr : m_slots.back()->socket;
}

}  // namespace Expo::Platform
