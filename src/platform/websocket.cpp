/*
 * Delivers WebSocket events to listeners on the main loop, parses ws and wss URLs, and creates
 * sockets through a replaceable factory. An implementation queues events under a lock, and
 * DispatchMessageQueue later raises them in that order. Queue, state and listeners live in a Core
 * that a running dispatch also holds, so they can outlast the client. With no factory installed,
 * Make returns a socket whose Connect reports failure through the same queue.
 */
#include "platform/websocket.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <mutex>
#include <utility>
#include <variant>
#include <vector>

namespace Expo::Platform {

namespace {

struct OpenEvent {};
struct ErrorEvent {
    std::string text;
};
struct CloseEvent {
    int code;
    std::string reason;
};
struct MessageEvent {
    std::string text;
};
using QueuedEvent = std::variant<OpenEvent, ErrorEvent, CloseEvent, MessageEvent>;

bool IsAsciiAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only text is lowered, so prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (Lower(text[i]) != prefix[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Shared with DispatchMessageQueue's stack frame so that a listener may destroy the client.
struct WebSocket::Core {
    std::atomic<WebSocketState> state{WebSocketState::Idle};
    std::atomic<bool> destroyed{false};

    // Guards queue only; state and destroyed are atomic, and the listener events belong to the
    // main loop.
    mutable std::mutex queueMutex;
    std::vector<QueuedEvent> queue;

    // Main-loop only. Cleared when the client is destroyed, so that a dispatch in progress
    // calls no further listener.
    Event<> open;
    Event<const std::string&> error;
    Event<int, const std::string&> close;
    Event<const std::string&> message;

    void Push(QueuedEvent event) {
        std::lock_guard lock(queueMutex);
        queue.push_back(std::move(event));
    }
};

WebSocket::WebSocket() : m_core(std::make_shared<Core>()) {}

WebSocket::~WebSocket() {
    // The flag ends a running dispatch before its next event, and clearing the events silences the
    // remaining listeners of the current one. Events still queued are not delivered.
    m_core->destroyed.store(true);
    m_core->open.Clear();
    m_core->error.Clear();
    m_core->close.Clear();
    m_core->message.Clear();
}

WebSocketState WebSocket::State() const {
    return m_core->state.load();
}

void WebSocket::SetState(WebSocketState state) {
    m_core->state.store(state);
}

// Compares and changes in one atomic step, so of two callers racing from the same state only one
// gets true. expected is a copy, so the state actually found is not reported back.
bool WebSocket::ExchangeState(WebSocketState expected, WebSocketState desired) {
    return m_core->state.compare_exchange_strong(expected, desired);
}

// The Queue methods only append and leave the state alone, so State() may already be ahead of the
// event a listener is being told about.
void WebSocket::QueueOpen() {
    m_core->Push(OpenEvent{});
}
void WebSocket::QueueError(std::string text) {
    m_core->Push(ErrorEvent{std::move(text)});
}
void WebSocket::QueueClose(int code, std::string reason) {
    m_core->Push(CloseEvent{code, std::move(reason)});
}
void WebSocket::QueueMessage(std::string text) {
    m_core->Push(MessageEvent{std::move(text)});
}

Subscription WebSocket::AddOpenListener(OpenListener listener) {
    return m_core->open.Subscribe(std::move(listener));
}

Subscription WebSocket::AddErrorListener(ErrorListener listener) {
    return m_core->error.Subscribe(std::move(listener));
}

Subscription WebSocket::AddCloseListener(CloseListener listener) {
    return m_core->close.Subscribe(std::move(listener));
}

Subscription WebSocket::AddMessageListener(MessageListener listener) {
    return m_core->message.Subscribe(std::move(listener));
}

// Events that a running dispatch has taken out no longer count.
std::size_t WebSocket::QueuedCount() const {
    std::lock_guard lock(m_core->queueMutex);
    return m_core->queue.size();
}

std::size_t WebSocket::DispatchMessageQueue() {
    // NOTE: a listener may destroy this object; from here on only `core` is touched.
    const std::shared_ptr<Core> core = m_core;
    std::vector<QueuedEvent> events;
    {
        // The swap takes the whole batch and frees the lock before a listener runs, so listeners
        // can queue events without deadlock. Those wait for the next call.
        std::lock_guard lock(core->queueMutex);
        events.swap(core->queue);
    }
    std::size_t raised = 0;
    for (const QueuedEvent& event : events) {
        // If a listener of the second of three events destroys the client, the third is skipped
        // and the result is 2.
        if (core->destroyed.load()) {
            break;
        }
        ++raised;
        if (std::holds_alternative<OpenEvent>(event)) {
            core->open.Raise();
        } else if (const auto* e = std::get_if<ErrorEvent>(&event)) {
            core->error.Raise(e->text);
        } else if (const auto* c = std::get_if<CloseEvent>(&event)) {
            core->close.Raise(c->code, c->reason);
        } else if (const auto* m = std::get_if<MessageEvent>(&event)) {
            core->message.Raise(m->text);
        }
    }
    return raised;
}

// Having no default case lets the compiler point out a state without a name here.
std::string_view WebSocketStateName(WebSocketState state) {
    switch (state) {
        case WebSocketState::Idle:
            return "Idle";
        case WebSocketState::Connecting:
            return "Connecting";
        case WebSocketState::Open:
            return "Open";
        case WebSocketState::Closing:
            return "Closing";
        case WebSocketState::Closed:
            return "Closed";
    }
    return "Unknown";
}

// 1005, 1006 and 1015 are for local reporting and do not travel in a close frame. Codes without a
// case, such as an application's own from 4000 up, give Undefined.
std::string_view WebSocketCloseCodeName(int code) {
    switch (code) {
        case 1000:
            return "Normal";
        case 1001:
            return "Away";
        case 1002:
            return "ProtocolError";
        case 1003:
            return "UnsupportedData";
        case 1005:
            return "NoStatus";
        case 1006:
            return "Abnormal";
        case 1007:
            return "InvalidData";
        case 1008:
            return "PolicyViolation";
        case 1009:
            return "TooBig";
        case 1010:
            return "MandatoryExtension";
        case 1011:
            return "ServerError";
        case 1015:
            return "TlsHandshakeFailure";
        default:
            return "Undefined";
    }
}

std::string WebSocketUrl::HostHeader() const {
    // The host is stored without brackets, so a colon in it marks an IPv6 address that needs them
    // back.
    const bool ipv6 = host.find(':') != std::string::npos;
    std::string out = ipv6 ? "[" + host + "]" : host;
    // Only the scheme's own default is left out: 443 is dropped for wss but written for ws.
    if (port != (secure ? 443 : 80)) {
        out += ":" + std::to_string(port);
    }
    return out;
}

// A query may carry tokens, so the target is cut at the first ? or #: /chat?token=x becomes /chat.
// The path stays, and the port is written even when it is the default.
std::string WebSocketUrl::Redacted() const {
    const bool ipv6 = host.find(':') != std::string::npos;
    std::string out = secure ? "wss://" : "ws://";
    out += ipv6 ? "[" + host + "]" : host;
    out += ":" + std::to_string(port);
    out += target.substr(0, target.find_first_of("?#"));
    return out;
}

// Accepts the URL as a whole or returns nothing. A wss URL with h:8443/chat?x=1#top after the
// scheme gives host h, port 8443 and target /chat?x=1.
std::optional<WebSocketUrl> ParseWebSocketUrl(std::string_view url) {
    WebSocketUrl out;
    if (StartsWithNoCase(url, "wss://")) {
        out.secure = true;
        url.remove_prefix(6);
    } else if (StartsWithNoCase(url, "ws://")) {
        url.remove_prefix(5);
    } else {
        return std::nullopt;
    }
    // A query may follow the host without a path, so all three characters end the authority. The @
    // test below then ignores an @ in the path or query.
    const std::size_t authorityEnd = url.find_first_of("/?#");
    std::string_view authority = url.substr(0, authorityEnd);
    std::string_view rest = authorityEnd == std::string_view::npos ? "" : url.substr(authorityEnd);
    if (authority.find('@') != std::string_view::npos) {
        return std::nullopt;  // credentials in the URL are not supported
    }
    std::string_view portText;
    // The colons of an IPv6 address would hide the port, so it must stand in brackets. After the
    // closing one only a colon and a port may follow.
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        out.host = std::string(authority.substr(1, close - 1));
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') {
                return std::nullopt;
            }
            portText = after.substr(1);
            if (portText.empty()) {
                return std::nullopt;
            }
        }
    } else {
        const std::size_t colon = authority.find(':');
        out.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) {
            portText = authority.substr(colon + 1);
            // Refused here so that further down an empty portText can only mean that no port was
            // given.
            if (portText.empty()) {
                return std::nullopt;
            }
        }
    }
    if (out.host.empty()) {
        return std::nullopt;
    }
    // The host is later written into the Host header, so spaces, line breaks and percent signs are
    // among the characters refused.
    for (char c : out.host) {
        const bool ok =
            IsAsciiAlpha(c) || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ':' || c == '_';
        if (!ok) {
            return std::nullopt;
        }
    }
    out.port = out.secure ? 443 : 80;
    if (!portText.empty()) {
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
        // from_chars accepts no sign or leading space. The end test refuses 80x, and ec reports a
        // number too large for unsigned.
        if (ec != std::errc() || end != portText.data() + portText.size() || value == 0 || value > 65535) {
            return std::nullopt;
        }
        out.port = static_cast<std::uint16_t>(value);
    }
    // A fragment is not sent to a server. The rest must begin with a slash, so ?x=1 becomes /?x=1
    // and an empty rest becomes a single slash.
    rest = rest.substr(0, rest.find('#'));
    if (rest.empty()) {
        out.target = "/";
    } else if (rest.front() == '?') {
        out.target = "/" + std::string(rest);
    } else {
        out.target = std::string(rest);
    }
    return out;
}

namespace WebSockets {

namespace {

// What Make() returns without an installed factory: every connection fails at once.
class NoWebSocket final : public WebSocket {
public:
    // Returns true although the connection fails: the next dispatch raises an error, then a close.
    // A URL that does not parse leaves the state Idle, so Connect can be tried again; after one
    // that was taken, it returns false.
    bool Connect(const std::string& url) override {
        if (!ParseWebSocketUrl(url) || !ExchangeState(WebSocketState::Idle, WebSocketState::Closed)) {
            return false;
        }
        QueueError("No WebSocket transport");
        QueueClose(kWebSocketCloseAbnormal, "");
        return true;
    }
    bool Send(const std::string&) override { return false; }
    bool SendBinary(const std::string&) override { return false; }
    // Connect has already queued the close event, so nothing is left to end.
    void Close(int, const std::string&) override {}
};

std::mutex g_factoryMutex;
WebSocketFactory g_factory;

}  // namespace

std::unique_ptr<WebSocket> Make() {
    WebSocketFactory factory;
    {
        // Only the copy is made under the lock. The factory runs outside it and may itself call
        // Make or install another factory without deadlock.
        const std::lock_guard lock(g_factoryMutex);
        factory = g_factory;
    }
    if (factory) {
        // A factory that returns null falls through to NoWebSocket, so the caller gets a socket
        // either way.
        if (std::unique_ptr<WebSocket> socket = factory()) {
            return socket;
        }
    }
    return std::make_unique<NoWebSocket>();
}

// Keeps the factory it replaces, which may be empty, for the destructor. Nested scopes must end in
// reverse order, or the wrong one is put back.
ScopedFactory::ScopedFactory(WebSocketFactory factory) {
    const std::lock_guard lock(g_factoryMutex);
    m_previous = std::exchange(g_factory, std::move(factory));
}

ScopedFactory::~ScopedFactory() {
    const std::lock_guard lock(g_factoryMutex);
    g_factory = std::move(m_previous);
}

}  // namespace WebSockets

}  // namespace Expo::Platform
