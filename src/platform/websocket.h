// WebSocket client: one connection per object. The transport works in the
// background; everything it reports (open, error, close, message) waits in a
// queue until the owner calls DispatchMessageQueue() on its main loop, so
// listeners run on the owner's thread only, in arrival order.
//
// Every connection that was started ends with exactly one close notification
// (an error, when there is one, comes right before it), unless the object is
// destroyed first: a destroyed client raises nothing.
//
// NOTE: the URL's query carries the user's token; implementations never log it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/event.h"

namespace Expo::Platform {

enum class WebSocketState { Idle, Connecting, Open, Closing, Closed };  // Closed is final.

std::string_view WebSocketStateName(WebSocketState state);  // "Idle", "Connecting", "Open", ...

std::string_view WebSocketCloseCodeName(int code);  // "Normal", "Away", "Abnormal", ...; else "Undefined".

inline constexpr int kWebSocketCloseNormal = 1000;    // Orderly close.
inline constexpr int kWebSocketCloseAbnormal = 1006;  // Connection lost or never established.

// A ws:// or wss:// address taken apart.
struct WebSocketUrl {
    bool secure = false;     // wss://
    std::string host;        // without brackets for an IPv6 literal
    std::uint16_t port = 0;  // the scheme's default when the address names none
    std::string target;      // path and query, at least "/"

    std::string HostHeader() const;  // host, with ":port" when it is not the scheme's default
    std::string Redacted() const;    // scheme://host:port/path, without the query (safe to log)
};

std::optional<WebSocketUrl> ParseWebSocketUrl(std::string_view url);  // Empty for anything but ws/wss.

class WebSocket {
public:
    using OpenListener = std::function<void()>;                          // The connection is open.
    using ErrorListener = std::function<void(const std::string& text)>;  // What failed; a close follows.
    using CloseListener = std::function<void(int code, const std::string& reason)>;  // The connection ended.
    using MessageListener = std::function<void(const std::string& text)>;            // One received frame.

    WebSocket();           // Idle, with no listeners.
    virtual ~WebSocket();  // Closes the connection and joins its thread; nothing is raised afterwards.
    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;

    // Starts connecting and returns at once; false (nothing queued) for a bad URL or a second call.
    virtual bool Connect(const std::string& url) = 0;
    // Sends one text frame when the transport is open; otherwise false, nothing sent and nothing kept.
    virtual bool Send(const std::string& text) = 0;
    // The same as one binary frame (received frames of either kind arrive as message text).
    virtual bool SendBinary(const std::string& bytes) = 0;
    // Starts an orderly close; before open it abandons the attempt (close 1006, no error). Idempotent.
    virtual void Close(int code = kWebSocketCloseNormal, const std::string& reason = "") = 0;

    WebSocketState State() const;  // The transport's state now (may run ahead of the notifications).

    // Each listener stays attached while its subscription lives (as with Event); resetting one
    // from inside a listener is safe, and a listener added while raising hears the next event.
    Subscription AddOpenListener(OpenListener listener);        // Called on dispatch of the open event.
    Subscription AddErrorListener(ErrorListener listener);      // Called with the error text.
    Subscription AddCloseListener(CloseListener listener);      // Called with the close code and reason.
    Subscription AddMessageListener(MessageListener listener);  // Called with each received frame's text.

    // A listener may drop subscriptions or destroy this object; dispatch then stops cleanly.
    std::size_t
    DispatchMessageQueue();           // Raises the queued notifications in arrival order; returns how many.
    std::size_t QueuedCount() const;  // Notifications waiting for dispatch (thread-safe).

protected:
    // For implementations, callable from any thread.
    void SetState(WebSocketState state);                                  // Sets the transport's state.
    bool ExchangeState(WebSocketState expected, WebSocketState desired);  // true when it was `expected`
    void QueueOpen();                                                     // Queues the open notification.
    void QueueError(std::string text);                                    // Queues an error notification.
    void QueueClose(int code, std::string reason);                        // Queues the close notification.
    void QueueMessage(std::string text);                                  // Queues one received frame.

private:
    struct Core;
    std::shared_ptr<Core> m_core;
};

using WebSocketFactory = std::function<std::unique_ptr<WebSocket>()>;  // Makes a new, idle client.

// The process's WebSocket clients, installed by the client host like the HTTP transport,
// so that components never pick an implementation themselves.
namespace WebSockets {
// A new, idle client. Without a factory, a client whose connections end at once with the
// error "No WebSocket transport" and close 1006.
std::unique_ptr<WebSocket> Make();

// Installs a factory for its lifetime and puts the previous one back (tests).
class ScopedFactory {
public:
    explicit ScopedFactory(WebSocketFactory factory);
    ~ScopedFactory();
    ScopedFactory(const ScopedFactory&) = delete;
    ScopedFactory& operator=(const ScopedFactory&) = delete;

private:
    WebSocketFactory m_previous;
};
}  // namespace WebSockets

}  // namespace Expo::Platform
