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
    acceptor.emplace(io);
    acceptor->open(endpoint.protocol(), ec);
    if (!ec) {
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
    this->port = acceptor->local_endpoint().port();
    stopping = false;
    return true;
}

void ServerLoop::Run(std::string_view logName, const std::string& bindAddress) {
    io.restart();
    thread = std::thread([this] { io.run(); });
    running = true;
    Log::Info(std::string(logName) + ": serving on " + bindAddress + ":" + std::to_string(port));
}

void ServerLoop::StopAccepting() {
    stopping = true;
    beast::error_code ignored;
    acceptor->close(ignored);
}

WebSocketSession::WebSocketSession(const ServerLoop& loop, tcp::socket socket, WebSocketLimits limits)
    : m_loop(loop), m_limits(limits), m_ws(std::move(socket)) {}

WebSocketSession::~WebSocketSession() = default;

void WebSocketSession::Accept(http::request<http::string_body> request) {
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = m_limits.handshakeTimeout;
    timeouts.idle_timeout = websocket::stream_base::none();
    timeouts.keep_alive_pings = false;
    m_ws.set_option(timeouts);
    if (const char* server = m_limits.serverName) {
        m_ws.set_option(websocket::stream_base::decorator(
            [server](websocket::response_type& res) { res.set(http::field::server, server); }));
    }
    m_ws.read_message_max(m_limits.maxFrameBytes);
    m_ws.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
        if (ec || self->m_loop.stopping) {
            return;
        }
        self->m_open = true;
        self->m_ws.text(true);
        self->OnOpen();
        self->Read();
    });
}

void WebSocketSession::Send(std::string frame) {
    if (!m_open || m_closing) {
        return;
    }
    if (m_outbox.size() >= m_limits.maxQueuedFrames) {
        Log::Warning(m_limits.droppedLine);
        Drop();
        return;
    }
    m_outbox.push_back(std::move(frame));
    if (m_outbox.size() == 1) {
        WriteNext();
    }
}

void WebSocketSession::Close(websocket::close_code code) {
    if (m_closing) {
        return;
    }
    m_closing = true;
    if (!m_open) {
        Drop();
        return;
    }
    m_ws.async_close(code, [self = shared_from_this()](beast::error_code) {});
}

void WebSocketSession::Read() {
    m_ws.async_read(m_buffer, [self = shared_from_this()](beast::error_code ec, std::size_t) {
        if (ec) {
            self->m_open = false;  // closed by the peer, by us, or lost
            self->OnGone();
            return;
        }
        const bool text = self->m_ws.got_text();
        std::string frame = beast::buffers_to_string(self->m_buffer.data());
        self->m_buffer.consume(self->m_buffer.size());
        if (self->OnFrame(text, std::move(frame))) {
            self->Read();
        }
    });
}

void WebSocketSession::WriteNext() {
    m_ws.async_write(asio::buffer(m_outbox.front()),
                     [self = shared_from_this()](beast::error_code ec, std::size_t) {
                         if (ec) {
                             self->m_outbox.clear();
                             self->Drop();
                             return;
                         }
                         self->m_outbox.pop_front();
                         if (!self->m_outbox.empty() && !self->m_closing) {
                             self->WriteNext();
                         }
                     });
}

void WebSocketSession::Drop() {
    m_open = false;
    m_closing = true;
    beast::get_lowest_layer(m_ws).close();
    OnGone();
}

HttpSession::HttpSession(const ServerLoop& loop, tcp::socket socket, HttpLimits limits)
    : m_loop(loop), m_limits(limits), m_stream(std::move(socket)) {}

HttpSession::~HttpSession() = default;

void HttpSession::ReadRequest() {
    m_parser.emplace();
    m_parser->body_limit(m_limits.maxBodyBytes);
    m_stream.expires_after(m_limits.requestTimeout);
    http::async_read(m_stream, m_buffer, *m_parser,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) {
                         self->OnRequest(ec, ec ? Request{} : self->m_parser->release());
                     });
}

void HttpSession::Respond(const Request& request, http::status status, std::string body, bool keepAlive) {
    auto response = std::make_shared<http::response<http::string_body>>(
        status, request.version() ? request.version() : 11);
    response->set(http::field::server, m_limits.serverName);
    response->set(http::field::content_type, "application/json");
    response->keep_alive(keepAlive);
    response->body() = std::move(body);
    response->prepare_payload();
    http::async_write(m_stream, *response,
                      [self = shared_from_this(), response, keepAlive](beast::error_code ec, std::size_t) {
                          if (ec || !keepAlive || self->m_loop.stopping) {
                              beast::error_code ignored;
                              self->m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
                              self->m_stream.close();
                              return;
                          }
                          self->ReadRequest();
                      });
}

tcp::socket HttpSession::ReleaseSocket() {
    m_stream.expires_never();
    return m_stream.release_socket();
}

}  // namespace Expo::Services::Net
