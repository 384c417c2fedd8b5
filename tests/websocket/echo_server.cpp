/*
 * Runs a loopback WebSocket server on one background thread, so tests can drive a client against
 * real sockets, plain or TLS. Each accepted socket goes through an optional TLS handshake, one
 * HTTP request and the upgrade, then a loop that reads a frame, acts on it and queues replies.
 * Handlers keep their connection alive by holding a shared pointer to it, so a connection ends
 * when no operation is pending on it. What clients did is gathered in a record that the test
 * thread reads through the getters, with a mutex between the two threads.
 */
#include "websocket/echo_server.h"

#include <openssl/ssl.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <deque>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <type_traits>

namespace ExpoTest {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Shared by the server thread, which appends, and the test thread, which copies. Hold the mutex
// for each access; it is mutable so that const readers can lock it too.
struct Record {
    mutable std::mutex mutex;
    std::vector<std::string> received;
    std::vector<std::string> targets;
    std::vector<std::string> serverNames;
    int sent = 0;
    // An accepted silent connection has no operation pending, so this reference is what stops it
    // from being destroyed and its socket closed.
    std::vector<std::shared_ptr<void>> silent;  // kept open, never read again
};

// One client, over plain TCP or TLS depending on Stream. Its handlers run on the single thread
// inside io.run(), so its own members need no lock; only the record does.
template <class Stream>
class Connection : public std::enable_shared_from_this<Connection<Stream>> {
public:
    static constexpr bool kSecure = std::is_same_v<Stream, beast::ssl_stream<beast::tcp_stream>>;

    template <class... Args>
    Connection(Record& record, tcp::socket socket, Args&... args)
        : m_record(record), m_ws(std::move(socket), args...) {}

    // Call this after make_shared, not from the constructor: shared_from_this() needs an owning
    // shared pointer to exist already.
    void Start() {
        if constexpr (kSecure) {
            m_ws.next_layer().async_handshake(
                ssl::stream_base::server, [self = this->shared_from_this()](beast::error_code ec) {
                    if (ec) {
                        return;
                    }
                    const char* name = SSL_get_servername(self->m_ws.next_layer().native_handle(),
                                                          TLSEXT_NAMETYPE_host_name);
                    {
                        std::lock_guard lock(self->m_record.mutex);
                        // A client that sends no server name yields null. An empty string is
                        // stored then, so there is still one entry per completed handshake.
                        self->m_record.serverNames.push_back(name ? name : "");
                    }
                    self->ReadRequest();
                });
        } else {
            ReadRequest();
        }
    }

private:
    void ReadRequest() {
        http::async_read(m_ws.next_layer(), m_buffer, m_request,
                         [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                             if (!ec) {
                                 self->OnRequest();
                             }
                         });
    }

    // The target is recorded before the decision, so refused requests are listed too.
    // rfind(prefix, 0) == 0 tests for a prefix: "/refuse" and "/refuse?x=1" both match,
    // "/a/refuse" does not. A plain HTTP request without upgrade headers also gets the 403.
    void OnRequest() {
        const std::string target(m_request.target());
        {
            std::lock_guard lock(m_record.mutex);
            m_record.targets.push_back(target);
        }
        if (target.rfind("/refuse", 0) == 0 || !websocket::is_upgrade(m_request)) {
            // async_write refers to the response without copying it, so the handler holds a share
            // that keeps it alive until the write ends. Only then is the socket shut down, or the
            // client could lose the answer.
            auto response = std::make_shared<http::response<http::string_body>>(http::status::forbidden, 11);
            response->set(http::field::content_type, "text/plain");
            response->body() = "refused";
            response->prepare_payload();
            http::async_write(m_ws.next_layer(), *response,
                              [self = this->shared_from_this(), response](beast::error_code, std::size_t) {
                                  beast::error_code ignored;
                                  beast::get_lowest_layer(self->m_ws)
                                      .socket()
                                      .shutdown(tcp::socket::shutdown_both, ignored);
                              });
            return;
        }
        const bool silent = target.rfind("/silent", 0) == 0;
        // The request has already been read off the stream, so it is handed over here; otherwise
        // the accept would wait for another one.
        m_ws.async_accept(m_request, [self = this->shared_from_this(), silent](beast::error_code ec) {
            if (ec) {
                return;
            }
            if (silent) {
                std::lock_guard lock(self->m_record.mutex);
                self->m_record.silent.push_back(self);
                return;
            }
            self->Read();
        });
    }

    void Read() {
        m_ws.async_read(m_frame, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
            if (!ec) {
                self->OnFrame();
            }
        });
    }

    void OnFrame() {
        std::string text = beast::buffers_to_string(m_frame.data());
        // async_read appends to the buffer. Without this, "a" followed by "b" would arrive as "a"
        // and then "ab".
        m_frame.consume(m_frame.size());
        {
            std::lock_guard lock(m_record.mutex);
            // Commands are recorded like other text, before they are carried out.
            m_record.received.push_back(text);
        }
        std::istringstream words(text);
        std::string command;
        words >> command;
        if (command == "burst") {
            // With no number after "burst" the count stays 0 and nothing is sent.
            int count = 0;
            words >> count;
            for (int i = 1; i <= count; ++i) {
                Queue(std::to_string(i));
            }
        } else if (command == "close") {
            // A bare "close" keeps 1000 and an empty reason. The reason is a single word: "close
            // 4000 bye now" closes with 4000 and "bye".
            int code = 1000;
            std::string reason;
            words >> code >> reason;
            m_ws.async_close(websocket::close_reason(static_cast<websocket::close_code>(code), reason),
                             [self = this->shared_from_this()](beast::error_code) {});
        } else if (command == "drop") {
            beast::error_code ignored;
            beast::get_lowest_layer(m_ws).socket().close(ignored);
            // The socket is gone, so no further read is started.
            return;
        } else {
            Queue(text);
        }
        Read();
    }

    void Queue(std::string text) {
        m_outbox.push_back(std::move(text));
        // The front text stays in the outbox while it is being written, so size 1 means that no
        // write is running. For "burst 3", "1" starts a write while "2" and "3" just wait; the
        // stream allows one async_write at a time.
        if (m_outbox.size() == 1) {
            WriteNext();
        }
    }

    void WriteNext() {
        m_ws.text(true);
        // The buffer points into the front string. Appending to a deque leaves references to its
        // elements valid, so Queue may run meanwhile, but the front must not be popped before the
        // handler.
        m_ws.async_write(asio::buffer(m_outbox.front()),
                         [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                             if (ec) {
                                 return;
                             }
                             {
                                 std::lock_guard lock(self->m_record.mutex);
                                 // Counted on completion, so queued or failed frames are not
                                 // included.
                                 ++self->m_record.sent;
                             }
                             self->m_outbox.pop_front();
                             if (!self->m_outbox.empty()) {
                                 self->WriteNext();
                             }
                         });
    }

    Record& m_record;
    websocket::stream<Stream> m_ws;
    beast::flat_buffer m_buffer;
    beast::flat_buffer m_frame;
    http::request<http::string_body> m_request;
    std::deque<std::string> m_outbox;
};

}  // namespace

// Members are destroyed in reverse order, so the record, with the silent connections in it, goes
// before the io_context their sockets depend on.
struct EchoServer::Impl {
    asio::io_context io;
    tcp::acceptor acceptor{io};
    std::optional<ssl::context> tls;
    Record record;
    std::uint16_t port = 0;
    std::thread thread;

    // Takes one socket, then calls itself for the next. The pending accept also keeps io.run()
    // from returning when no client is connected. An accept error ends the loop.
    void Accept() {
        acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
            if (ec) {
                return;
            }
            if (tls) {
                std::make_shared<Connection<beast::ssl_stream<beast::tcp_stream>>>(record, std::move(socket),
                                                                                   *tls)
                    ->Start();
            } else {
                std::make_shared<Connection<beast::tcp_stream>>(record, std::move(socket))->Start();
            }
            Accept();
        });
    }
};

EchoServer::EchoServer(const EchoServerTls* tls) : m_impl(std::make_unique<Impl>()) {
    if (tls) {
        m_impl->tls.emplace(ssl::context::tls_server);
        m_impl->tls->use_certificate_chain(asio::buffer(tls->certificatePem));
        m_impl->tls->use_private_key(asio::buffer(tls->privateKeyPem), ssl::context::pem);
    }
    // Port 0 lets the system pick a free port, so servers can run side by side. The number is read
    // back after the bind.
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    m_impl->acceptor.open(endpoint.protocol());
    m_impl->acceptor.set_option(asio::socket_base::reuse_address(true));
    m_impl->acceptor.bind(endpoint);
    m_impl->acceptor.listen();
    m_impl->port = m_impl->acceptor.local_endpoint().port();
    // The first accept must be pending before the thread starts, since io.run() returns at once
    // when it has no work.
    m_impl->Accept();
    m_impl->thread = std::thread([impl = m_impl.get()] { impl->io.run(); });
}

// stop() makes run() return without waiting for open connections. The join must come before Impl
// is freed, because the thread uses a raw pointer to it.
EchoServer::~EchoServer() {
    m_impl->io.stop();
    m_impl->thread.join();
}

std::uint16_t EchoServer::Port() const {
    return m_impl->port;
}

std::vector<std::string> EchoServer::Received() const {
    std::lock_guard lock(m_impl->record.mutex);
    return m_impl->record.received;
}

std::vector<std::string> EchoServer::Targets() const {
    std::lock_guard lock(m_impl->record.mutex);
    return m_impl->record.targets;
}

std::vector<std::string> EchoServer::ServerNames() const {
    std::lock_guard lock(m_impl->record.mutex);
    return m_impl->record.serverNames;
}

int EchoServer::Sent() const {
    std::lock_guard lock(m_impl->record.mutex);
    return m_impl->record.sent;
}

// The system picks a free port for the acceptor, which is closed on return, so a connect to that
// number finds no listener.
std::uint16_t ClosedLoopbackPort() {
    asio::io_context io;
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    return acceptor.local_endpoint().port();
}

// The acceptor listens as soon as it is constructed, and the io_context is never run. The system
// completes TCP connects from the backlog by itself, so clients connect but get no bytes back.
struct SilentListener::Impl {
    asio::io_context io;
    tcp::acceptor acceptor{io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
};

SilentListener::SilentListener() : m_impl(std::make_unique<Impl>()) {}
SilentListener::~SilentListener() = default;
std::uint16_t SilentListener::Port() const {
    return m_impl->acceptor.local_endpoint().port();
}

}  // namespace ExpoTest
