#include "chat/chat_server.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <deque>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "chat/chat_service.h"
#include "chat/chat_store.h"
#include "platform/log.h"

namespace Expo::Services::Chat {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
namespace Log = Expo::Platform::Log;

constexpr std::size_t kMaxBodyBytes = 64 * 1024;
constexpr std::size_t kMaxFrameBytes = 64 * 1024;
constexpr std::size_t kMaxQueuedFrames = 1024;  // a socket that falls this far behind is dropped
constexpr auto kRequestTimeout = std::chrono::seconds(30);
constexpr auto kSocketCloseTimeout = std::chrono::seconds(2);
const char* const kSocketPath = "/ws";

// A request line for the log: never the query (it carries the token), no control characters.
std::string LogPath(beast::string_view target) {
    std::string path(target.substr(0, target.find('?')));
    if (path.size() > 200) {
        path = path.substr(0, 200) + "...";
    }
    for (char& c : path) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = '?';
        }
    }
    return path;
}

std::string ErrorBody(const std::string& message) {
    std::string escaped;
    for (char c : message) {
        if (c == '"' || c == '\\') {
            escaped += '\\';
        }
        escaped += c;
    }
    return "{\"status\":\"error\",\"message\":\"" + escaped + "\"}";
}

std::string_view View(beast::string_view text) {
    return std::string_view(text.data(), text.size());
}

class SocketConnection;
class HttpConnection;

struct ServerCore {
    ChatServerOptions options;
    ChatDirectory directory;
    std::unique_ptr<ChatStore> store;
    std::unique_ptr<ChatService> service;

    asio::io_context io;
    std::optional<tcp::acceptor> acceptor;
    std::optional<asio::steady_timer> keepAlive;
    std::thread thread;
    bool running = false;
    std::uint16_t port = 0;

    // I/O thread only.
    bool stopping = false;
    std::vector<std::weak_ptr<HttpConnection>> httpConnections;
    std::vector<std::weak_ptr<SocketConnection>> socketConnections;  // every socket, from its handshake on
    std::map<std::int64_t, std::vector<std::weak_ptr<SocketConnection>>> socketsByUser;

    void Accept();
    void ArmKeepAlive();
    void Deliver(const std::vector<Delivery>& deliveries);
    void Register(const std::shared_ptr<SocketConnection>& connection, std::int64_t userId);
    void Shutdown();
};

template <class T>
void Prune(std::vector<std::weak_ptr<T>>& list) {
    std::erase_if(list, [](const std::weak_ptr<T>& w) { return w.expired(); });
}

class SocketConnection : public std::enable_shared_from_this<SocketConnection> {
public:
    SocketConnection(ServerCore& server, tcp::socket socket, ChatIdentity user)
        : m_server(server), m_ws(std::move(socket)), m_user(std::move(user)) {}

    void Accept(http::request<http::string_body> request) {
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = kSocketCloseTimeout;
        timeouts.idle_timeout = websocket::stream_base::none();
        timeouts.keep_alive_pings = false;
        m_ws.set_option(timeouts);
        m_ws.set_option(websocket::stream_base::decorator(
            [](websocket::response_type& res) { res.set(http::field::server, "expo-chat"); }));
        m_ws.read_message_max(kMaxFrameBytes);
        m_ws.async_accept(request, [self = shared_from_this()](beast::error_code ec) { self->OnAccept(ec); });
    }

    void Send(const std::string& frame) {
        if (!m_open || m_closing) {
            return;
        }
        if (m_outbox.size() >= kMaxQueuedFrames) {
            Log::Warning("chat: dropping a socket that stopped reading");
            Drop();
            return;
        }
        m_outbox.push_back(frame);
        if (m_outbox.size() == 1) {
            WriteNext();
        }
    }

    // Orderly close, bounded by the handshake timeout.
    void Close(websocket::close_code code) {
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

private:
    void OnAccept(beast::error_code ec) {
        if (ec || m_server.stopping) {
            return;
        }
        m_open = true;
        m_ws.text(true);
        m_server.Register(shared_from_this(), m_user.userId);
        Send(m_server.service->WelcomeFrame(m_user));
        Read();
    }

    void Read() {
        m_ws.async_read(m_buffer,
                        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
    }

    void OnRead(beast::error_code ec) {
        if (ec) {
            m_open = false;  // closed by the peer, by us, or lost
            return;
        }
        const bool text = m_ws.got_text();
        std::string frame = beast::buffers_to_string(m_buffer.data());
        m_buffer.consume(m_buffer.size());
        if (text && !m_closing) {
            const FrameOutcome outcome = m_server.service->HandleFrame(m_user, frame);
            m_server.Deliver(outcome.deliveries);
            if (outcome.disconnect) {
                Close(websocket::close_code::normal);
            }
        }
        Read();
    }

    void WriteNext() {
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

    void Drop() {
        m_open = false;
        m_closing = true;
        beast::get_lowest_layer(m_ws).close();
    }

    ServerCore& m_server;
    websocket::stream<beast::tcp_stream> m_ws;
    ChatIdentity m_user;
    beast::flat_buffer m_buffer;
    std::deque<std::string> m_outbox;
    bool m_open = false;
    bool m_closing = false;
};

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
public:
    HttpConnection(ServerCore& server, tcp::socket socket) : m_server(server), m_stream(std::move(socket)) {}

    void Start() { Read(); }

    void Close() { m_stream.close(); }

private:
    void Read() {
        m_parser.emplace();
        m_parser->body_limit(kMaxBodyBytes);
        m_stream.expires_after(kRequestTimeout);
        http::async_read(
            m_stream, m_buffer, *m_parser,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
    }

    void OnRead(beast::error_code ec) {
        if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
            ec == asio::error::operation_aborted || ec == asio::error::connection_reset ||
            m_server.stopping) {
            m_stream.close();
            return;
        }
        if (ec) {
            Log::Info("chat: unreadable request 400");
            http::request<http::string_body> none;
            Respond(none, http::status::bad_request, ErrorBody("Bad request"), false);
            return;
        }
        http::request<http::string_body> request = m_parser->release();
        if (websocket::is_upgrade(request)) {
            Upgrade(std::move(request));
            return;
        }
        const std::string line = std::string(request.method_string()) + " " + LogPath(request.target());
        if (TargetPath(View(request.target())) == kSocketPath) {
            Log::Info("chat: " + line + " 426");
            Respond(request, http::status::upgrade_required, ErrorBody("WebSocket upgrade required"), false);
            return;
        }
        HttpOutcome outcome = m_server.service->HandleHttp(View(request.method_string()),
                                                           View(request.target()), request.body());
        Log::Info("chat: " + line + " " + std::to_string(outcome.status));
        m_server.Deliver(outcome.deliveries);
        Respond(request, static_cast<http::status>(outcome.status), std::move(outcome.body),
                request.keep_alive());
    }

    void Upgrade(http::request<http::string_body> request) {
        const std::string path = LogPath(request.target());
        if (TargetPath(View(request.target())) != kSocketPath) {
            Log::Info("chat: GET " + path + " 404");
            Respond(request, http::status::not_found, ErrorBody("Not found"), false);
            return;
        }
        std::optional<ChatIdentity> user = m_server.service->Authenticate(View(request.target()));
        if (!user) {
            Log::Info("chat: GET " + path + " 401");
            Respond(request, http::status::unauthorized,
                    ErrorBody("Unauthorized: missing or unknown authToken"), false);
            return;
        }
        Log::Info("chat: GET " + path + " 101");
        m_stream.expires_never();
        auto connection =
            std::make_shared<SocketConnection>(m_server, m_stream.release_socket(), std::move(*user));
        m_server.socketConnections.push_back(connection);
        Prune(m_server.socketConnections);
        connection->Accept(std::move(request));
    }

    void Respond(const http::request<http::string_body>& request, http::status status, std::string body,
                 bool keepAlive) {
        auto response = std::make_shared<http::response<http::string_body>>(
            status, request.version() ? request.version() : 11);
        response->set(http::field::server, "expo-chat");
        response->set(http::field::content_type, "application/json");
        response->keep_alive(keepAlive);
        response->body() = std::move(body);
        response->prepare_payload();
        http::async_write(
            m_stream, *response,
            [self = shared_from_this(), response, keepAlive](beast::error_code ec, std::size_t) {
                if (ec || !keepAlive || self->m_server.stopping) {
                    beast::error_code ignored;
                    self->m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
                    self->m_stream.close();
                    return;
                }
                self->Read();
            });
    }

    ServerCore& m_server;
    beast::tcp_stream m_stream;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
};

}  // namespace

struct ChatServer::Impl : ServerCore {};

void ServerCore::Accept() {
    acceptor->async_accept([this](beast::error_code ec, tcp::socket socket) {
        if (ec || stopping) {
            return;
        }
        auto connection = std::make_shared<HttpConnection>(*this, std::move(socket));
        httpConnections.push_back(connection);
        Prune(httpConnections);
        connection->Start();
        Accept();
    });
}

void ServerCore::ArmKeepAlive() {
    if (options.keepAliveInterval.count() <= 0) {
        return;
    }
    keepAlive->expires_after(options.keepAliveInterval);
    keepAlive->async_wait([this](beast::error_code ec) {
        if (ec || stopping) {
            return;
        }
        Prune(socketConnections);
        for (const auto& weak : socketConnections) {
            if (auto connection = weak.lock()) {
                connection->Send("p");
            }
        }
        ArmKeepAlive();
    });
}

void ServerCore::Deliver(const std::vector<Delivery>& deliveries) {
    for (const Delivery& delivery : deliveries) {
        auto it = socketsByUser.find(delivery.userId);
        if (it == socketsByUser.end()) {
            continue;
        }
        Prune(it->second);
        for (const auto& weak : it->second) {
            if (auto connection = weak.lock()) {
                connection->Send(delivery.frame);
            }
        }
    }
}

void ServerCore::Register(const std::shared_ptr<SocketConnection>& connection, std::int64_t userId) {
    auto& list = socketsByUser[userId];
    Prune(list);
    list.push_back(connection);
}

void ServerCore::Shutdown() {
    stopping = true;
    beast::error_code ignored;
    acceptor->close(ignored);
    keepAlive->cancel();
    for (const auto& weak : httpConnections) {
        if (auto connection = weak.lock()) {
            connection->Close();
        }
    }
    for (const auto& weak : socketConnections) {
        if (auto connection = weak.lock()) {
            connection->Close(websocket::close_code::going_away);
        }
    }
    httpConnections.clear();
    socketConnections.clear();
    socketsByUser.clear();
}

ChatServer::ChatServer(ChatServerOptions options, ChatDirectory directory)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->options = std::move(options);
    m_impl->directory = std::move(directory);
}

ChatServer::~ChatServer() {
    Stop();
}

std::uint16_t ChatServer::Start() {
    Impl& s = *m_impl;
    if (s.running) {
        return s.port;
    }
    std::string error;
    s.store = ChatStore::Open(s.options.databasePath, error);
    if (!s.store) {
        Log::Error("chat: " + error);
        return 0;
    }
    s.service = std::make_unique<ChatService>(
        *s.store, s.directory, ChatServiceOptions{s.options.staffResponder, s.options.staffReplyText});

    beast::error_code ec;
    const asio::ip::address address = asio::ip::make_address(s.options.bindAddress, ec);
    if (ec) {
        Log::Error("chat: bad bind address " + s.options.bindAddress);
        return 0;
    }
    const tcp::endpoint endpoint(address, s.options.port);
    s.acceptor.emplace(s.io);
    s.acceptor->open(endpoint.protocol(), ec);
    if (!ec) {
        s.acceptor->set_option(asio::socket_base::reuse_address(true), ec);
    }
    if (!ec) {
        s.acceptor->bind(endpoint, ec);
    }
    if (!ec) {
        s.acceptor->listen(asio::socket_base::max_listen_connections, ec);
    }
    if (ec) {
        Log::Error("chat: cannot listen on " + s.options.bindAddress + ":" + std::to_string(s.options.port) +
                   ": " + ec.message());
        s.acceptor.reset();
        return 0;
    }
    const std::uint16_t port = s.acceptor->local_endpoint().port();
    s.port = port;
    s.keepAlive.emplace(s.io);
    s.stopping = false;
    s.Accept();
    s.ArmKeepAlive();
    s.io.restart();
    s.thread = std::thread([&s] { s.io.run(); });
    s.running = true;
    Log::Info("chat: serving on " + s.options.bindAddress + ":" + std::to_string(port));
    return port;
}

void ChatServer::Stop() {
    Impl& s = *m_impl;
    if (!s.running) {
        return;
    }
    asio::post(s.io, [&s] { s.Shutdown(); });
    s.thread.join();
    s.running = false;
    s.acceptor.reset();
    s.keepAlive.reset();
}

}  // namespace Expo::Services::Chat
