// What the Beast-based stand-in peers (the chat backend and the push relay) share: a
// listening loop on a thread of its own, WebSocket sessions with a bounded send queue,
// and HTTP sessions that answer in JSON; in the clear, or all of it inside TLS once the
// loop has a certificate (https and wss on the same port). It pulls in Beast, so only those servers'
// sources include it; their own headers stay free of it. The sessions' asynchronous
// work is compiled once, in beast_server.cpp.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace Expo::Services::Net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

using PlainStream = beast::tcp_stream;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;
// One accepted connection, in the clear or inside TLS.
using Stream = std::variant<PlainStream, TlsStream>;

inline std::string_view View(beast::string_view text) {  // Beast's view as the standard one.
    return std::string_view(text.data(), text.size());
}

// One io_context served on a thread of its own, and the acceptor it listens with. A server's
// core derives from it; `logName` starts every line the loop logs ("chat", "push relay").
struct ServerLoop {
    asio::io_context io;
    std::optional<tcp::acceptor> acceptor;
    std::thread thread;
    bool running = false;
    std::uint16_t port = 0;  // the bound port, kept after Stop
    bool stopping = false;   // I/O thread only while running
    // Set: every connection speaks TLS. Streams take the context by non-const reference.
    mutable std::optional<asio::ssl::context> tls;

    // Serves TLS with the certificate chain and private key of these PEM files, from the next
    // connection on. False (logged, never the key's content) when they cannot be used.
    bool UseTls(std::string_view logName, const std::string& certificateFile, const std::string& keyFile);
    Stream Wrap(tcp::socket socket) const;  // The connection as this loop serves it.

    // Opens, binds and listens on the address; records the bound port and clears `stopping` for a
    // fresh start. False (logged) on failure.
    bool Listen(std::string_view logName, const std::string& bindAddress, std::uint16_t port);
    // Accepts connections one after another, handing each socket to `onSocket`, until stopping.
    template <class OnSocket>
    void AcceptEach(OnSocket onSocket) {
        acceptor->async_accept([this, onSocket](beast::error_code ec, tcp::socket socket) mutable {
            if (ec || stopping) {
                return;
            }
            onSocket(std::move(socket));
            AcceptEach(std::move(onSocket));
        });
    }
    void Run(std::string_view logName, const std::string& bindAddress);  // Serves io on a new thread.
    void StopAccepting();  // I/O thread: marks the loop stopping and closes the acceptor.
    // Runs `shutdown` on the I/O thread and waits until the thread has nothing left to do. Nothing
    // when not running.
    template <class Shutdown>
    void Join(Shutdown shutdown) {
        if (!running) {
            return;
        }
        asio::post(io, std::move(shutdown));
        thread.join();
        running = false;
        acceptor.reset();
    }
};

struct WebSocketLimits {
    std::chrono::steady_clock::duration handshakeTimeout;  // bounds the closing handshake too
    std::size_t maxFrameBytes;
    std::size_t maxQueuedFrames;  // a peer that falls this far behind is dropped
    const char* serverName;       // the upgrade answer's Server header; nullptr: Beast's own
    const char* droppedLine;      // logged when a peer is dropped for not reading
};

// A server's end of one WebSocket: text frames in, and text frames out one at a time through
// a bounded queue. The session lives as long as an operation of its own is pending.
class WebSocketSession : public std::enable_shared_from_this<WebSocketSession> {
public:
    WebSocketSession(const ServerLoop& loop, Stream stream, WebSocketLimits limits);
    virtual ~WebSocketSession();
    WebSocketSession(const WebSocketSession&) = delete;
    WebSocketSession& operator=(const WebSocketSession&) = delete;

    void Accept(http::request<http::string_body> request);  // Completes the upgrade, then reads frames.
    void Send(std::string frame);            // Queues a frame; a peer whose queue is full is dropped.
    void Close(websocket::close_code code);  // Orderly close, bounded by the handshake timeout.
    bool Open() const { return m_open && !m_closing; }  // Any thread.

protected:
    virtual void OnOpen() {}  // The upgrade is done; reading starts when this returns.
    // One whole frame (`text` false: binary); false stops reading, as after closing.
    virtual bool OnFrame(bool text, std::string frame) = 0;
    virtual void OnGone() {}  // Closed, lost or dropped: nothing more is read.
    bool Closing() const { return m_closing; }

private:
    void Read();
    void WriteNext();
    void Drop();
    template <class Fn>
    decltype(auto) OnStream(Fn&& fn) {
        return std::visit(std::forward<Fn>(fn), m_ws);
    }

    const ServerLoop& m_loop;
    const WebSocketLimits m_limits;
    std::variant<websocket::stream<PlainStream>, websocket::stream<TlsStream>> m_ws;
    beast::flat_buffer m_buffer;
    std::deque<std::string> m_outbox;
    std::atomic<bool> m_open{false};  // read by senders on other threads
    std::atomic<bool> m_closing{false};
};

struct HttpLimits {
    std::size_t maxBodyBytes;
    std::chrono::steady_clock::duration requestTimeout;  // for each request to arrive whole
    const char* serverName;                              // every answer's Server header
};

// A server's end of one HTTP connection: reads a request, lets the server answer it in JSON,
// and reads the next one while the connection is kept alive.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    using Request = http::request<http::string_body>;

    HttpSession(const ServerLoop& loop, tcp::socket socket, HttpLimits limits);
    virtual ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    void Start();  // Completes the TLS handshake, if any, then reads the first request.
    void Close();  // Closes the connection unless it was handed over.

protected:
    // A whole request, or `ec` when none could be read (then `request` is empty).
    virtual void OnRequest(beast::error_code ec, Request request) = 0;
    // Answers in JSON; then reads the next request when `keepAlive` holds and the loop is not
    // stopping, or else closes the connection.
    void Respond(const Request& request, http::status status, std::string body, bool keepAlive);
    Stream ReleaseStream();  // Hands the connection over (an upgrade), with no time limit.

private:
    void ReadRequest();
    void Shut();

    const ServerLoop& m_loop;
    const HttpLimits m_limits;
    Stream m_stream;
    bool m_released = false;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
};

// Closes every session of the list that still lives (an unfinished request or an open socket
// would otherwise keep the loop busy until it times out), then forgets them all.
template <class Session>
void CloseAll(std::vector<std::weak_ptr<Session>>& sessions) {
    for (const auto& weak : sessions) {
        if (auto session = weak.lock()) {
            if constexpr (std::is_base_of_v<WebSocketSession, Session>) {
                session->Close(websocket::close_code::going_away);
            } else {
                session->Close();
            }
        }
    }
    sessions.clear();
}

}  // namespace Expo::Services::Net
