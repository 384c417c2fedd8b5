/*
 * Serves chat over HTTP and WebSocket, leaving the decisions to ChatService and doing the network
 * side of them. An accepted TCP connection starts as an HttpConnection; an upgrade on the socket
 * path with a known token hands its stream to a SocketConnection, which is filed under its user id
 * once open. Requests and frames go to the service, and the deliveries it returns are sent to the
 * open sockets of the users they name. The connection lists in ServerCore hold weak pointers, so
 * they don't keep a connection alive and must be locked before use.
 */
#include "chat/chat_server.h"

#include <boost/asio/steady_timer.hpp>

#include <map>
#include <optional>
#include <vector>

#include "chat/chat_service.h"
#include "chat/chat_store.h"
#include "common/beast_server.h"
#include "platform/log.h"

namespace Expo::Services::Chat {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
namespace Log = Expo::Platform::Log;
using Net::View;

const Net::HttpLimits kHttpLimits{64 * 1024, std::chrono::seconds(30), "expo-chat"};
const Net::WebSocketLimits kSocketLimits{std::chrono::seconds(2), 64 * 1024, 1024, "expo-chat",
                                         "chat: dropping a socket that stopped reading"};
const char* const kSocketPath = "/ws";

// A request line for the log: never the query (it carries the token), no control characters.
std::string LogPath(beast::string_view target) {
    // Without a question mark, find gives npos and the whole target is kept.
    std::string path(target.substr(0, target.find('?')));
    if (path.size() > 200) {
        path = path.substr(0, 200) + "...";
    }
    // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative and be
    // replaced as if they were control characters.
    for (char& c : path) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = '?';
        }
    }
    return path;
}

// Escapes quotes and backslashes only, which is enough for the fixed texts passed here; a message
// with control characters would need more.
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

// Declared ahead because ServerCore lists both kinds of connection while each connection holds a
// reference to ServerCore.
class SocketConnection;
class HttpConnection;

struct ServerCore : Net::ServerLoop {
    ChatServerOptions options;
    ChatDirectory directory;
    // The service is built on a reference to this store, so the store has to outlive it; members
    // are destroyed in reverse order, which means the service goes first.
    std::unique_ptr<ChatStore> store;
    std::unique_ptr<ChatService> service;
    // Empty until Start, which builds it on the I/O context, and again after Stop.
    std::optional<asio::steady_timer> keepAlive;

    // I/O thread only.
    std::vector<std::weak_ptr<HttpConnection>> httpConnections;
    std::vector<std::weak_ptr<SocketConnection>> socketConnections;  // every socket, from its handshake on
    // One user may have several sockets open, and each gets the user's frames. A socket appears
    // here only after OnOpen, later than in the list above.
    std::map<std::int64_t, std::vector<std::weak_ptr<SocketConnection>>> socketsByUser;

    void Accept();
    void ArmKeepAlive();
    void Deliver(const std::vector<Delivery>& deliveries);
    void Register(const std::shared_ptr<SocketConnection>& connection, std::int64_t userId);
    void Shutdown();
};

// Run whenever a connection is added, so entries of finished connections don't pile up.
template <class T>
void Prune(std::vector<std::weak_ptr<T>>& list) {
    std::erase_if(list, [](const std::weak_ptr<T>& w) { return w.expired(); });
}

class SocketConnection : public Net::WebSocketSession {
public:
    SocketConnection(ServerCore& server, Net::Stream socket, ChatIdentity user)
        : WebSocketSession(server, std::move(socket), kSocketLimits),
          m_server(server),
          m_user(std::move(user)) {}

private:
    void OnOpen() override {
        // Registered first, so the socket can already be found for deliveries when its welcome
        // goes out.
        m_server.Register(std::static_pointer_cast<SocketConnection>(shared_from_this()), m_user.userId);
        Send(m_server.service->WelcomeFrame(m_user));
    }

    bool OnFrame(bool text, std::string frame) override {
        // Binary frames, and text that arrives once closing has begun, are ignored.
        if (text && !Closing()) {
            const FrameOutcome outcome = m_server.service->HandleFrame(m_user, frame);
            m_server.Deliver(outcome.deliveries);
            if (outcome.disconnect) {
                Close(websocket::close_code::normal);
            }
        }
        return true;
    }

    ServerCore& m_server;
    ChatIdentity m_user;
};

class HttpConnection : public Net::HttpSession {
public:
    HttpConnection(ServerCore& server, tcp::socket socket)
        : HttpSession(server, std::move(socket), kHttpLimits), m_server(server) {}

private:
    void OnRequest(beast::error_code ec, Request request) override {
        // The peer has gone, the wait ran out or the server is stopping: nobody is left to answer,
        // so the connection closes without a response. Other read errors fall through to the 400
        // below.
        if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
            ec == asio::error::operation_aborted || ec == asio::error::connection_reset ||
            m_server.stopping) {
            Close();
            return;
        }
        if (ec) {
            Log::Info("chat: unreadable request 400");
            Respond(request, http::status::bad_request, ErrorBody("Bad request"), false);
            return;
        }
        if (websocket::is_upgrade(request)) {
            Upgrade(std::move(request));
            return;
        }
        const std::string line = std::string(request.method_string()) + " " + LogPath(request.target());
        // A request without upgrade headers on the socket path never reaches the service, which
        // doesn't know that path and would answer 404.
        if (TargetPath(View(request.target())) == kSocketPath) {
            Log::Info("chat: " + line + " 426");
            Respond(request, http::status::upgrade_required, ErrorBody("WebSocket upgrade required"), false);
            return;
        }
        // The views point into request, which must stay alive and unmoved until the call returns.
        HttpOutcome outcome = m_server.service->HandleHttp(View(request.method_string()),
                                                           View(request.target()), request.body());
        Log::Info("chat: " + line + " " + std::to_string(outcome.status));
        // Frames caused by the request, such as INIT_CHAT, are handed to the sockets before the
        // HTTP answer is.
        m_server.Deliver(outcome.deliveries);
        Respond(request, static_cast<http::status>(outcome.status), std::move(outcome.body),
                request.keep_alive());
    }

    // All refusals have to come before ReleaseStream, since they are answered over this session's
    // own stream.
    void Upgrade(Request request) {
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
        auto connection = std::make_shared<SocketConnection>(m_server, ReleaseStream(), std::move(*user));
        // Listed before the handshake starts, so that Shutdown can also close a socket that hasn't
        // finished it.
        m_server.socketConnections.push_back(connection);
        Prune(m_server.socketConnections);
        connection->Accept(std::move(request));
    }

    ServerCore& m_server;
};

}  // namespace

struct ChatServer::Impl : ServerCore {};

void ServerCore::Accept() {
    AcceptEach([this](tcp::socket socket) {
        auto connection = std::make_shared<HttpConnection>(*this, std::move(socket));
        httpConnections.push_back(connection);
        Prune(httpConnections);
        connection->Start();
    });
}

// The timer fires once per arming, so the handler arms it again after each round. An interval of
// zero or less leaves it unarmed.
void ServerCore::ArmKeepAlive() {
    if (options.keepAliveInterval.count() <= 0) {
        return;
    }
    keepAlive->expires_after(options.keepAliveInterval);
    keepAlive->async_wait([this](beast::error_code ec) {
        // Cancelling the timer arrives here as an error. The stopping test covers a wait that had
        // already expired when the cancel came; without it the timer would be armed again during
        // shutdown.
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

// Frames go out in list order. A user with no open socket is skipped and the frame isn't kept for
// later.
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

// Accepting stops first, so no new connection can join the lists while they are being closed.
void ServerCore::Shutdown() {
    StopAccepting();
    keepAlive->cancel();
    Net::CloseAll(httpConnections);
    Net::CloseAll(socketConnections);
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

// Calling it while running just returns the current port. The service needs the store, and
// accepting needs both, so a failure in opening, TLS or binding returns 0 before any connection is
// taken.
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
        *s.store, s.directory,
        ChatServiceOptions{s.options.staffResponder, s.options.staffReplyText, s.options.staffFollowUps});

    // TLS set up by an earlier Start is kept, so a restart doesn't load the certificate again.
    if (!s.options.tlsCertificateFile.empty() && !s.tls &&
        !s.UseTls("chat", s.options.tlsCertificateFile, s.options.tlsKeyFile)) {
        return 0;
    }
    if (!s.Listen("chat", s.options.bindAddress, s.options.port)) {
        return 0;
    }
    s.keepAlive.emplace(s.io);
    s.Accept();
    s.ArmKeepAlive();
    s.Run("chat", s.options.bindAddress);
    return s.port;
}

void ChatServer::Stop() {
    Impl& s = *m_impl;
    s.Join([&s] { s.Shutdown(); });
    // Only after Join, because Shutdown still cancels this timer.
    s.keepAlive.reset();
}

}  // namespace Expo::Services::Chat
