/*
 * Carries HTTP and WebSocket traffic for servers built on ServerLoop, with one I/O thread running
 * the handlers. Listen, and UseTls where wanted, come before Run. An HttpSession wraps an accepted
 * socket and cycles through ReadRequest, OnRequest and Respond until it shuts or gives its stream
 * away with ReleaseStream; a WebSocketSession takes such a stream and runs its own read and write
 * chains. Completion handlers hold a shared pointer to their session, which keeps it alive while
 * work is pending. The loop's stopping flag ends these chains as they complete.
 */
#include "common/beast_server.h"

#include "platform/log.h"

namespace Expo::Services::Net {

namespace Log = Expo::Platform::Log;

bool ServerLoop::Listen(std::string_view logName, const std::string& bindAddress, std::uint16_t port) {
    const std::string name(logName);
    beast::error_code ec;
    const asio::ip::address address = asio::ip::make_address(bindAddress, ec);
    if (ec) {
        Log::Error(name + ": bad bind address " + bindAddress);
        return false;
    }
    const tcp::endpoint endpoint(address, port);
    // Each later step runs only while ec is clear, so the first failure is the one logged.
    acceptor.emplace(io);
    acceptor->open(endpoint.protocol(), ec);
    if (!ec) {
        // The option has to be set between open and bind to affect the bind.
        acceptor->set_option(asio::socket_base::reuse_address(true), ec);
    }
    if (!ec) {
        acceptor->bind(endpoint, ec);
    }
    if (!ec) {
        acceptor->listen(asio::socket_base::max_listen_connections, ec);
    }
    if (ec) {
        Log::Error(name + ": cannot listen on " + bindAddress + ":" + std::to_string(port) + ": " +
                   ec.message());
        acceptor.reset();
        return false;
    }
    // With port 0 the system picks a free port, so the real number is read back from the socket.
    this->port = acceptor->local_endpoint().port();
    stopping = false;
    return true;
}

bool ServerLoop::UseTls(std::string_view logName, const std::string& certificateFile,
                        const std::string& keyFile) {
    const std::string name(logName);
    // The context is built locally and moved into tls only after both files load, so a failure
    // leaves the earlier setting as it was. The options rule out everything below TLS 1.2.
    asio::ssl::context context(asio::ssl::context::tls_server);
    context.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                        asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                        asio::ssl::context::no_tlsv1_1);
    beast::error_code ec;
    context.use_certificate_chain_file(certificateFile, ec);
    if (ec) {
        Log::Error(name + ": cannot use the certificate " + certificateFile + ": " + ec.message());
        return false;
    }
    // The key is loaded after the certificate so that OpenSSL can compare them; a key that does
    // not match fails here.
    context.use_private_key_file(keyFile, asio::ssl::context::pem, ec);
    if (ec) {
        Log::Error(name + ": cannot use the private key " + keyFile + ": " + ec.message());
        return false;
    }
    tls.emplace(std::move(context));
    return true;
}

// Only builds the stream; for TLS the handshake follows in HttpSession::Start.
Stream ServerLoop::Wrap(tcp::socket socket) const {
    if (tls) {
        return Stream(std::in_place_type<TlsStream>, std::move(socket), *tls);
    }
    return Stream(std::in_place_type<PlainStream>, std::move(socket));
}

void ServerLoop::Run(std::string_view logName, const std::string& bindAddress) {
    // Clears the stopped state that an earlier run leaves behind; without it, run() would return
    // at once on a second start. run() also returns when no work is pending, so AcceptEach must be
    // called before Run.
    io.restart();
    thread = std::thread([this] { io.run(); });
    running = true;
    Log::Info(std::string(logName) + ": serving on " + bindAddress + ":" + std::to_string(port));
}

void ServerLoop::StopAccepting() {
    stopping = true;
    beast::error_code ignored;
    // Closing completes the pending accept with an error, which ends the AcceptEach chain.
    acceptor->close(ignored);
}

namespace {

using WsVariant = std::variant<websocket::stream<PlainStream>, websocket::stream<TlsStream>>;

// Moves the connection into a WebSocket stream of the same kind, plain or TLS, since the type is
// known only at run time.
WsVariant Upgraded(Stream stream) {
    return std::visit(
        [](auto&& next) -> WsVariant {
            using Next = std::decay_t<decltype(next)>;
            return WsVariant(std::in_place_type<websocket::stream<Next>>, std::move(next));
        },
        std::move(stream));
}

}  // namespace

WebSocketSession::WebSocketSession(const ServerLoop& loop, Stream stream, WebSocketLimits limits)
    : m_loop(loop), m_limits(limits), m_ws(Upgraded(std::move(stream))) {}

WebSocketSession::~WebSocketSession() = default;

void WebSocketSession::Accept(http::request<http::string_body> request) {
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = m_limits.handshakeTimeout;
    // A silent peer is not timed out: with no idle limit, just the opening and closing handshakes
    // are bounded.
    timeouts.idle_timeout = websocket::stream_base::none();
    timeouts.keep_alive_pings = false;
    OnStream([&](auto& ws) {
        ws.set_option(timeouts);
        if (const char* server = m_limits.serverName) {
            ws.set_option(websocket::stream_base::decorator(
                [server](websocket::response_type& res) { res.set(http::field::server, server); }));
        }
        ws.read_message_max(m_limits.maxFrameBytes);
        ws.async_accept(request, [self = shared_from_this(), &ws](beast::error_code ec) {
            if (ec || self->m_loop.stopping) {
                return;
            }
            // Set before OnOpen so that an override may already call Send, which ignores frames
            // until the session is open.
            self->m_open = true;
            ws.text(true);
            self->OnOpen();
            self->Read();
        });
    });
}

void WebSocketSession::Send(std::string frame) {
    if (!m_open || m_closing) {
        return;
    }
    // The count includes the frame being written. With a limit of 3, a fourth frame arriving while
    // three are held drops the peer. The queue has no lock, so Send belongs on the I/O thread.
    if (m_outbox.size() >= m_limits.maxQueuedFrames) {
        Log::Warning(m_limits.droppedLine);
        Drop();
        return;
    }
    m_outbox.push_back(std::move(frame));
    // A size of 1 means no write was in flight. Otherwise the running write's handler takes the
    // next frame, as Beast allows one write at a time.
    if (m_outbox.size() == 1) {
        WriteNext();
    }
}

void WebSocketSession::Close(websocket::close_code code) {
    if (m_closing) {
        return;
    }
    // Set first, so later Sends are ignored and a second Close returns early. Before the upgrade
    // is done no close frame can be sent, so the connection is just dropped.
    m_closing = true;
    if (!m_open) {
        Drop();
        return;
    }
    OnStream([&](auto& ws) { ws.async_close(code, [self = shared_from_this()](beast::error_code) {}); });
}

void WebSocketSession::Read() {
    OnStream([&](auto& ws) {
        ws.async_read(m_buffer, [self = shared_from_this(), &ws](beast::error_code ec, std::size_t) {
            if (ec) {
                self->m_open = false;  // closed by the peer, by us, or lost
                self->OnGone();
                return;
            }
            const bool text = ws.got_text();
            std::string frame = beast::buffers_to_string(self->m_buffer.data());
            // async_read appends to the buffer, so without this the next frame would begin with
            // the bytes of this one.
            self->m_buffer.consume(self->m_buffer.size());
            if (self->OnFrame(text, std::move(frame))) {
                self->Read();
            }
        });
    });
}

void WebSocketSession::WriteNext() {
    OnStream([&](auto& ws) {
        // The buffer points into the queued string without copying it. The frame therefore stays
        // at the front until the handler pops it; push_back on a deque does not move it.
        ws.async_write(asio::buffer(m_outbox.front()),
                       [self = shared_from_this()](beast::error_code ec, std::size_t) {
                           if (ec) {
                               self->m_outbox.clear();
                               self->Drop();
                               return;
                           }
                           self->m_outbox.pop_front();
                           // Once closing has begun, frames still queued are left unsent.
                           if (!self->m_outbox.empty() && !self->m_closing) {
                               self->WriteNext();
                           }
                       });
    });
}

// Cuts the connection without a closing handshake. A pending read then fails and calls OnGone as
// well, so overrides must accept more than one call.
void WebSocketSession::Drop() {
    m_open = false;
    m_closing = true;
    OnStream([](auto& ws) { beast::get_lowest_layer(ws).close(); });
    OnGone();
}

HttpSession::HttpSession(const ServerLoop& loop, tcp::socket socket, HttpLimits limits)
    : m_loop(loop), m_limits(limits), m_stream(loop.Wrap(std::move(socket))) {}

HttpSession::~HttpSession() = default;

void HttpSession::Start() {
    if (auto* tls = std::get_if<TlsStream>(&m_stream)) {
        // The request time limit bounds the handshake too: a client that never finishes it is dropped.
        beast::get_lowest_layer(*tls).expires_after(m_limits.requestTimeout);
        tls->async_handshake(asio::ssl::stream_base::server,
                             [self = shared_from_this()](beast::error_code ec) {
                                 if (ec) {
                                     self->Shut();
                                     return;
                                 }
                                 self->ReadRequest();
                             });
        return;
    }
    ReadRequest();
}

void HttpSession::Close() {
    // After ReleaseStream the stream belongs to someone else and m_stream is moved-from, so it is
    // left alone.
    if (!m_released) {
        std::visit([](auto& s) { beast::get_lowest_layer(s).close(); }, m_stream);
    }
}

void HttpSession::Shut() {
    std::visit(
        [](auto& s) {
            beast::error_code ignored;
            // Ends the sending side first, so the peer sees an end of stream after the last
            // answer. Errors are ignored because the peer may already be gone.
            beast::get_lowest_layer(s).socket().shutdown(tcp::socket::shutdown_send, ignored);
            beast::get_lowest_layer(s).close();
        },
        m_stream);
}

void HttpSession::ReadRequest() {
    // A parser serves one message, so each request gets a fresh one. m_buffer is kept, since it
    // may already hold the start of the next request.
    m_parser.emplace();
    m_parser->body_limit(m_limits.maxBodyBytes);
    std::visit(
        [&](auto& s) {
            // Restarts the deadline for each request, so it also limits how long a kept-alive
            // connection may sit idle.
            beast::get_lowest_layer(s).expires_after(m_limits.requestTimeout);
            http::async_read(s, m_buffer, *m_parser,
                             [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                 self->OnRequest(ec, ec ? Request{} : self->m_parser->release());
                             });
        },
        m_stream);
}

void HttpSession::Respond(const Request& request, http::status status, std::string body, bool keepAlive) {
    // Shared with the completion handler because the message must outlive the asynchronous write.
    // Version 11 means HTTP/1.1.
    auto response = std::make_shared<http::response<http::string_body>>(
        status, request.version() ? request.version() : 11);
    response->set(http::field::server, m_limits.serverName);
    response->set(http::field::content_type, "application/json");
    response->keep_alive(keepAlive);
    response->body() = std::move(body);
    // Must follow the body, from which it derives Content-Length: "{}" gives 2.
    response->prepare_payload();
    std::visit(
        [&](auto& s) {
            http::async_write(
                s, *response,
                [self = shared_from_this(), response, keepAlive](beast::error_code ec, std::size_t) {
                    if (ec || !keepAlive || self->m_loop.stopping) {
                        self->Shut();
                        return;
                    }
                    self->ReadRequest();
                });
        },
        m_stream);
}

Stream HttpSession::ReleaseStream() {
    // The request deadline would otherwise stay armed and cut off the connection under its new
    // owner.
    std::visit([](auto& s) { beast::get_lowest_layer(s).expires_never(); }, m_stream);
    m_released = true;
    return std::move(m_stream);
}

}  // namespace Expo::Services::Net
