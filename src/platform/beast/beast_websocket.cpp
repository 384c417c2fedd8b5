/*
 * Runs one WebSocket client connection on its own I/O thread. Connect parses the address, builds a
 * plain or TLS Connection and starts the thread; Send and Close check the state and post their
 * work to that thread, so Connection itself needs no locks. A Connection goes through lookup,
 * connect, TLS where needed and the upgrade, then keeps reading until the end. It reports through
 * ConnectionSink, which BeastWebSocket turns into state changes and queued events. Destruction
 * posts a shutdown and joins the thread.
 */
#include "platform/beast/beast_websocket.h"

#include <openssl/ssl.h>

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

#include "platform/log.h"

namespace Expo::Platform {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

using PlainStream = beast::tcp_stream;
using SecureStream = beast::ssl_stream<beast::tcp_stream>;

// make_address only parses and does no lookup, so a name such as localhost gives an error and
// counts as no literal.
bool IsIpLiteral(const std::string& host) {
    boost::system::error_code ec;
    asio::ip::make_address(host, ec);
    return !ec;
}

class BeastWebSocket;

// What a connection reports to its client; called on the I/O thread only.
struct ConnectionSink {
    virtual ~ConnectionSink() = default;
    virtual bool Opened() = 0;  // false when the owner gave up meanwhile
    virtual void Received(std::string text) = 0;
    virtual void Finished(std::string error, int code, std::string reason) = 0;
};

// Hides the stream type, so that BeastWebSocket can hold a plain or a TLS connection through one
// pointer. The calls must run on the I/O thread, as the implementation shares its flags and queue
// with the completion handlers without a lock.
struct ConnectionBase {
    virtual ~ConnectionBase() = default;
    virtual void Start() = 0;
    virtual void Write(std::string data, bool binary) = 0;
    virtual void RequestClose(int code, std::string reason) = 0;
    virtual void Shutdown() = 0;
};

// One connection attempt and the session that follows it. Each pending operation's handler holds a
// shared pointer to the object, which keeps it alive until the handler has run. The flags only go
// from false to true: m_open after a finished upgrade, m_closing once our side gives up or asks
// for a close, m_done once the sink has been given the final report.
template <class Stream>
class Connection final : public ConnectionBase, public std::enable_shared_from_this<Connection<Stream>> {
public:
    static constexpr bool kSecure = std::is_same_v<Stream, SecureStream>;

    // The sink and the options are kept by reference and must outlive the connection. streamArgs
    // carries the TLS context for a secure stream and is empty for a plain one.
    template <class... StreamArgs>
    Connection(ConnectionSink& sink, const BeastWebSocketOptions& options, WebSocketUrl url,
               asio::io_context& io, StreamArgs&&... streamArgs)
        : m_sink(sink),
          m_options(options),
          m_url(std::move(url)),
          m_resolver(io),
          m_ws(io, std::forward<StreamArgs>(streamArgs)...) {}

    void Start() override {
        m_resolver.async_resolve(
            m_url.host, std::to_string(m_url.port),
            [self = this->shared_from_this()](beast::error_code ec, tcp::resolver::results_type results) {
                self->OnResolve(ec, std::move(results));
            });
    }

    void Write(std::string data, bool binary) override {
        // The connection may have ended between the check in Post and this handler, so late data
        // is dropped here without a report.
        if (m_done || !m_open || m_closing) {
            return;
        }
        m_outbox.push_back(Outgoing{std::move(data), binary});
        // Beast allows one write at a time. While one is pending, new data waits in the queue and
        // OnWrite sends it.
        if (!m_writing) {
            WriteNext();
        }
    }

    void RequestClose(int code, std::string reason) override {
        if (m_done || m_closing) {
            return;
        }
        // Set before either branch, so handlers that complete later see it: Gone stops the setup
        // steps, and OnRead takes an error as the expected end.
        m_closing = true;
        if (!m_open) {
            // Abandon the attempt: whatever step is pending completes with an abort.
            Finish("", kWebSocketCloseAbnormal, "");
            Abort();
            return;
        }
        m_ws.async_close(
            websocket::close_reason(static_cast<websocket::close_code>(code), reason),
            [self = this->shared_from_this(), code](beast::error_code ec) { self->OnClosed(ec, code); });
    }

    // An ended connection only has its socket closed, an open one gets a normal close, and an
    // unfinished attempt is abandoned. If a close is already under way nothing is added, since
    // closeTimeout bounds the closing handshake.
    void Shutdown() override {
        if (m_done) {
            Abort();
            return;
        }
        if (m_open && !m_closing) {
            RequestClose(kWebSocketCloseNormal, "");
            return;
        }
        if (!m_open) {
            RequestClose(kWebSocketCloseAbnormal, "");
        }
    }

private:
    // Asked first by each setup handler, because the attempt may have been given up while its step
    // was running. On true the handler must start nothing new, so that the I/O thread runs out of
    // work. Finish has no effect if the end was reported already.
    bool Gone() {
        if (m_closing || m_done) {
            StopDeadline();
            Finish("", kWebSocketCloseAbnormal, "");
            return true;
        }
        return false;
    }

    void Fail(const std::string& what, beast::error_code ec) {
        StopDeadline();
        // Reported before Abort, so that the operations Abort cancels find m_done set and add no
        // second error.
        Finish(what + ": " + ec.message(), kWebSocketCloseAbnormal, "");
        Abort();
    }

    void OnResolve(beast::error_code ec, tcp::resolver::results_type results) {
        if (Gone()) {
            return;
        }
        if (ec) {
            return Fail("name lookup failed", ec);
        }
        // The deadline starts after the lookup, so connectTimeout counts from the first connection
        // attempt.
        beast::get_lowest_layer(m_ws).expires_after(m_options.connectTimeout);
        beast::get_lowest_layer(m_ws).async_connect(
            results, [self = this->shared_from_this()](beast::error_code e, const tcp::endpoint&) {
                self->OnConnect(e);
            });
    }

    void OnConnect(beast::error_code ec) {
        if (Gone()) {
            return;
        }
        if (ec) {
            return Fail("connect failed", ec);
        }
        // Frames are small and interactive: waiting to coalesce them only adds latency.
        beast::error_code ignored;
        beast::get_lowest_layer(m_ws).socket().set_option(tcp::no_delay(true), ignored);
        if constexpr (kSecure) {
            auto& tls = m_ws.next_layer();
            // The server name sent in the TLS handshake may only be a host name, so it is left out
            // for an IP address; the certificate is still checked against the host below.
            if (!IsIpLiteral(m_url.host)) {
                SSL_set_tlsext_host_name(tls.native_handle(), m_url.host.c_str());
            }
            tls.set_verify_mode(ssl::verify_peer);
            // Peer verification alone checks the certificate chain; this callback also requires
            // the certificate to be issued for the host in the address.
            tls.set_verify_callback(ssl::host_name_verification(m_url.host));
            tls.async_handshake(ssl::stream_base::client,
                                [self = this->shared_from_this()](beast::error_code e) { self->OnTls(e); });
        } else {
            Upgrade();
        }
    }

    void OnTls(beast::error_code ec) {
        if (Gone()) {
            return;
        }
        if (ec) {
            return Fail("TLS handshake failed", ec);
        }
        Upgrade();
    }

    // The TCP stream's deadline, set before connecting, bounds the TLS handshake and the upgrade too.
    // NOTE: the WebSocket layer's own timer is left off until then: a declined upgrade would leave
    // it running and keep the I/O thread alive until it expired.
    void Upgrade() {
        // The decorator runs when the upgrade request is built. It captures the product text by
        // value and so holds no reference into the options.
        m_ws.set_option(
            websocket::stream_base::decorator([product = m_options.userAgent](websocket::request_type& req) {
                req.set(http::field::user_agent, product);
            }));
        m_ws.async_handshake(m_response, m_url.HostHeader(), m_url.target,
                             [self = this->shared_from_this()](beast::error_code e) { self->OnUpgrade(e); });
    }

    void OnUpgrade(beast::error_code ec) {
        if (Gone()) {
            return;
        }
        // m_response holds the server's answer, so a refusal can name its status, for example
        // "upgrade declined (HTTP 403)".
        if (ec == websocket::error::upgrade_declined) {
            StopDeadline();
            Finish("upgrade declined (HTTP " + std::to_string(m_response.result_int()) + ")",
                   kWebSocketCloseAbnormal, "");
            Abort();
            return;
        }
        if (ec) {
            return Fail("WebSocket handshake failed", ec);
        }
        // From here the WebSocket layer's handshake timeout bounds the closing handshake.
        beast::get_lowest_layer(m_ws).expires_never();
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = m_options.closeTimeout;
        if (m_options.idleTimeout.count() > 0) {
            // Each read restarts the wait; half-way through a silence the stream pings the peer.
            timeouts.idle_timeout = m_options.idleTimeout;
            timeouts.keep_alive_pings = true;
        } else {
            timeouts.idle_timeout = websocket::stream_base::none();
            timeouts.keep_alive_pings = false;
        }
        m_ws.set_option(timeouts);
        m_ws.text(true);
        // Opened returns false when Close has already moved the state on from Connecting. The
        // socket is then dropped before m_open is set and before a read starts, so the owner gets
        // a close event without an open one.
        if (!m_sink.Opened()) {
            m_closing = true;
            Finish("", kWebSocketCloseAbnormal, "");
            Abort();
            return;
        }
        m_open = true;
        Read();
    }

    // Beast answers pings and notices the peer's close frame while a read is in progress, so a
    // read must stay pending even when no message is expected.
    void Read() {
        m_ws.async_read(m_buffer, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
            self->OnRead(ec);
        });
    }

    void OnRead(beast::error_code ec) {
        if (ec == websocket::error::closed) {
            const auto& why = m_ws.reason();
            // 1005 is the protocol's code for a close frame that carried no status.
            const int code = why.code == 0 ? 1005 : static_cast<int>(why.code);
            Finish("", code, std::string(why.reason.c_str(), why.reason.size()));
            return;
        }
        if (ec) {
            // Once a close was requested, a failing read is an expected end and carries no error
            // text; otherwise the owner is told that the connection was lost.
            if (m_closing || m_done) {
                Finish("", kWebSocketCloseAbnormal, "");
            } else {
                Finish("connection lost: " + ec.message(), kWebSocketCloseAbnormal, "");
            }
            Abort();
            return;
        }
        if (!m_done) {
            m_sink.Received(beast::buffers_to_string(m_buffer.data()));
        }
        // async_read appends to the buffer, so without this the next message would begin with the
        // bytes of this one.
        m_buffer.consume(m_buffer.size());
        Read();
    }

    // The write refers to the front element's bytes without copying them, so that element must
    // stay in place until OnWrite removes it. A deque allows this: push_back in Write does not
    // move the elements already there.
    void WriteNext() {
        m_writing = true;
        m_ws.binary(m_outbox.front().binary);
        m_ws.async_write(
            asio::buffer(m_outbox.front().data),
            [self = this->shared_from_this()](beast::error_code ec, std::size_t) { self->OnWrite(ec); });
    }

    void OnWrite(beast::error_code ec) {
        m_writing = false;
        m_outbox.pop_front();
        if (ec) {
            m_outbox.clear();
            // During a close the failure is not reported from here; the read and close handlers
            // report the end.
            if (!m_closing && !m_done) {
                Fail("send failed", ec);
            }
            return;
        }
        // Frames still queued when a close begins are not sent.
        if (!m_outbox.empty() && !m_closing && !m_done) {
            WriteNext();
        }
    }

    void OnClosed(beast::error_code ec, int code) {
        if (ec) {
            Finish("", kWebSocketCloseAbnormal, "");
            Abort();
            return;
        }
        // Normally the pending read has reported the peer's close frame already.
        const auto& why = m_ws.reason();
        // Has an effect only if the read has not reported the end first. When the peer gave no
        // code, the requested one is used, so a close with 1000 reports 1000.
        Finish("", why.code == 0 ? code : static_cast<int>(why.code),
               std::string(why.reason.c_str(), why.reason.size()));
    }

    // Several handlers can notice the same end. The first to arrive decides the error, code and
    // reason, and later ones are ignored.
    void Finish(std::string error, int code, std::string reason) {
        if (m_done) {
            return;
        }
        m_done = true;
        m_sink.Finished(std::move(error), code, std::move(reason));
    }

    // Pending operations complete with an error after this. Their handlers then release the
    // connection, and run() can return once no work is left.
    void Abort() {
        m_resolver.cancel();
        beast::get_lowest_layer(m_ws).close();
    }

    // The connect deadline would keep the I/O thread alive until it expires. Only called from a
    // completion before open, when the stream has no operation pending.
    void StopDeadline() { beast::get_lowest_layer(m_ws).expires_never(); }

    ConnectionSink& m_sink;
    const BeastWebSocketOptions& m_options;
    const WebSocketUrl m_url;
    tcp::resolver m_resolver;
    websocket::stream<Stream> m_ws;
    websocket::response_type m_response;
    beast::flat_buffer m_buffer;
    struct Outgoing {
        std::string data;
        bool binary;
    };
    // While m_writing is set, the front element is the frame being sent.
    std::deque<Outgoing> m_outbox;
    bool m_writing = false;
    bool m_open = false;
    bool m_closing = false;
    bool m_done = false;
};

// The owner's side of the connection. The order of the members matters: m_connection is declared
// after m_io and m_tls and is therefore destroyed before them, while the things its stream uses
// still exist.
class BeastWebSocket final : public WebSocket, private ConnectionSink {
public:
    explicit BeastWebSocket(BeastWebSocketOptions options) : m_options(std::move(options)) {}

    ~BeastWebSocket() override {
        // The thread exists only if Connect got past the TLS setup. For a live connection the join
        // waits until the closing handshake ends or times out, because run() returns only when it
        // has no work left.
        if (m_thread.joinable()) {
            const bool ended = State() == WebSocketState::Closed;
            asio::post(m_io, [this, connection = m_connection, ended] {
                connection->Shutdown();
                // NOTE: an ended connection has nothing left to say, but the WebSocket layer's
                // keep-alive timer would hold the I/O thread (and this destructor) until it fired.
                if (ended) {
                    m_io.stop();
                }
            });
            m_thread.join();
            // Frames posted after the connection ended are dropped here, not at the I/O context's end.
            m_io.restart();
            // The I/O thread has been joined, so running the remaining handlers here still leaves
            // a single thread using the connection.
            m_io.poll();
        }
    }

    // False means that the address is not valid or that the object was used before. A problem in
    // the TLS setup returns true and arrives as a queued error and close, just like a failed
    // connection.
    bool Connect(const std::string& url) override {
        std::optional<WebSocketUrl> parsed = ParseWebSocketUrl(url);
        if (!parsed) {
            Log::Warning("WebSocket: not a ws:// or wss:// address");
            return false;
        }
        // Nothing here sets the state back to Idle, so one object makes one attempt; a new
        // connection needs a new object.
        if (!ExchangeState(WebSocketState::Idle, WebSocketState::Connecting)) {
            return false;
        }
        Log::Info("WebSocket: connecting to " + parsed->Redacted());
        if (parsed->secure) {
            std::string problem;
            if (!PrepareTls(problem)) {
                Log::Error("WebSocket: " + problem);
                SetState(WebSocketState::Closed);
                QueueError(problem);
                QueueClose(kWebSocketCloseAbnormal, "");
                return true;
            }
            m_connection = std::make_shared<Connection<SecureStream>>(Sink(), m_options, std::move(*parsed),
                                                                      m_io, *m_tls);
        } else {
            m_connection =
                std::make_shared<Connection<PlainStream>>(Sink(), m_options, std::move(*parsed), m_io);
        }
        // Posted before the thread starts, because run() returns at once when the I/O context has
        // no work.
        asio::post(m_io, [connection = m_connection] { connection->Start(); });
        m_thread = std::thread([this] { Run(); });
        return true;
    }

    bool Send(const std::string& text) override { return Post(text, false); }
    bool SendBinary(const std::string& bytes) override { return Post(bytes, true); }

    void Close(int code, const std::string& reason) override {
        // Only the call that moves the state to Closing posts the request, so repeating Close has
        // no further effect.
        if (ExchangeState(WebSocketState::Open, WebSocketState::Closing) ||
            ExchangeState(WebSocketState::Connecting, WebSocketState::Closing)) {
            asio::post(m_io,
                       [connection = m_connection, code, reason] { connection->RequestClose(code, reason); });
        }
    }

private:
    ConnectionSink& Sink() { return *this; }

    // True means that the data was queued, not that it was sent. The lambda holds its own copy, so
    // the caller's string may go away at once.
    bool Post(const std::string& data, bool binary) {
        if (State() != WebSocketState::Open) {
            return false;
        }
        asio::post(m_io, [connection = m_connection, data, binary] { connection->Write(data, binary); });
        return true;
    }

    // Must succeed before a secure stream is built on m_tls. A bundle file replaces the system's
    // certificate store, while the extra authority is added to whichever of the two was loaded. On
    // failure, problem holds the text for the owner.
    bool PrepareTls(std::string& problem) {
        m_tls.emplace(ssl::context::tls_client);
        SSL_CTX_set_min_proto_version(m_tls->native_handle(), TLS1_2_VERSION);
        beast::error_code ec;
        if (!m_options.caBundleFile.empty()) {
            m_tls->load_verify_file(m_options.caBundleFile, ec);
            if (ec) {
                problem = "certificate authority bundle unreadable: " + ec.message();
                return false;
            }
        } else {
            m_tls->set_default_verify_paths(ec);
            if (ec) {
                problem = "system certificate store unavailable: " + ec.message();
                return false;
            }
        }
        if (!m_options.extraCertificateAuthorityPem.empty()) {
            m_tls->add_certificate_authority(asio::buffer(m_options.extraCertificateAuthorityPem), ec);
            if (ec) {
                problem = "extra certificate authority rejected: " + ec.message();
                return false;
            }
        }
        m_tls->set_verify_mode(ssl::verify_peer);
        return true;
    }

    void Run() {
        // An exception that leaves a thread's function ends the whole process, so it is turned
        // into the end of the connection here.
        try {
            m_io.run();
        } catch (const std::exception& e) {
            Finished(std::string("internal error: ") + e.what(), kWebSocketCloseAbnormal, "");
        }
    }

    bool Opened() override {
        if (!ExchangeState(WebSocketState::Connecting, WebSocketState::Open)) {
            return false;
        }
        // Queued after the state has become Open, so an owner that reacts to the event can send
        // straight away.
        QueueOpen();
        return true;
    }

    void Received(std::string text) override { QueueMessage(std::move(text)); }

    void Finished(std::string error, int code, std::string reason) override {
        // Both the connection and the catch in Run can get here. The exchange lets only the first
        // through, so the end is queued once, with the error, if there is one, ahead of the close.
        if (m_finished.exchange(true)) {
            return;
        }
        // NOTE: no logging here: this runs on the I/O thread; the owner logs what it dispatches.
        SetState(WebSocketState::Closed);
        if (!error.empty()) {
            QueueError(std::move(error));
        }
        QueueClose(code, std::move(reason));
    }

    BeastWebSocketOptions m_options;
    asio::io_context m_io;
    std::optional<ssl::context> m_tls;
    std::shared_ptr<ConnectionBase> m_connection;
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};

// Guards g_defaults. Readers get a copy, so changing the defaults affects sockets made later and
// not those that exist.
std::mutex g_defaultsMutex;
BeastWebSocketOptions g_defaults;

}  // namespace

void SetDefaultBeastWebSocketOptions(BeastWebSocketOptions options) {
    std::lock_guard lock(g_defaultsMutex);
    g_defaults = std::move(options);
}

BeastWebSocketOptions DefaultBeastWebSocketOptions() {
    std::lock_guard lock(g_defaultsMutex);
    return g_defaults;
}

std::unique_ptr<WebSocket> MakeBeastWebSocket() {
    return MakeBeastWebSocket(DefaultBeastWebSocketOptions());
}

std::unique_ptr<WebSocket> MakeBeastWebSocket(BeastWebSocketOptions options) {
    return std::make_unique<BeastWebSocket>(std::move(options));
}

}  // namespace Expo::Platform
