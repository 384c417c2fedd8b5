// A WebSocket whose peer is the test: nothing goes on the network. The test
// plays the server (open, frames, errors, close) and reads what was sent.
// Notifications still wait for DispatchMessageQueue(), as with a real socket.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/websocket.h"

namespace Expo::Platform {

class ScriptedWebSocket final : public WebSocket {
public:
    struct CloseRequest {  // What the owner asked for in its first Close().
        int code;
        std::string reason;
    };

    ScriptedWebSocket();            // Idle; nothing recorded.
    ~ScriptedWebSocket() override;  // Leaves its pool slot empty.

    bool Connect(const std::string& url) override;       // Records the URL; Idle -> Connecting.
    bool Send(const std::string& text) override;         // Records the frame while open; false otherwise.
    bool SendBinary(const std::string& bytes) override;  // The same, noted as binary.
    // Records the request; the peer acknowledges at once (close queued with the code; 1006 before open).
    void Close(int code = kWebSocketCloseNormal, const std::string& reason = "") override;

    // The peer's side (the test).
    void PeerOpen();                                      // Connecting -> Open; queues open.
    void PeerMessage(const std::string& text);            // Queues a frame (only while open).
    void PeerError(const std::string& text);              // Connection lost: queues error, then close 1006.
    void PeerClose(int code, const std::string& reason);  // The peer closes: queues close.

    const std::string& Url() const { return m_url; }                 // As given to Connect.
    const std::vector<std::string>& Sent() const { return m_sent; }  // Frames sent, in order.
    bool SentAsBinary(std::size_t index) const;  // The frame Sent()[index] went as a binary frame.
    const std::optional<CloseRequest>& CloseRequested() const { return m_closeRequest; }  // First Close().

private:
    friend class ScriptedWebSocketPool;
    struct Slot {
        ScriptedWebSocket* socket = nullptr;
    };
    bool End(int code, const std::string& reason);

    std::string m_url;
    std::vector<std::string> m_sent;
    std::vector<std::size_t> m_binary;  // indices into m_sent
    std::optional<CloseRequest> m_closeRequest;
    std::shared_ptr<Slot> m_slot;
};

// Hands out scripted sockets through a WebSocketFactory and lets the test reach
// each one while its owner keeps it.
class ScriptedWebSocketPool {
public:
    WebSocketFactory Factory();  // Each call makes a new socket; the pool must outlive the factory.
    std::size_t Created() const { return m_slots.size(); }  // Sockets made so far.
    ScriptedWebSocket* At(std::size_t index) const;         // Null when out of range or already destroyed.
    ScriptedWebSocket* Last() const;                        // The newest socket, or null.

private:
    std::vector<std::shared_ptr<ScriptedWebSocket::Slot>> m_slots;
};

}  // namespace Expo::Platform
