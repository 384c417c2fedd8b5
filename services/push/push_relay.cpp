#include "push/push_relay.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "common/secrets.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/relay/relay_wire.h"

namespace Expo::Services::Push {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
namespace Log = Expo::Platform::Log;
namespace Json = Expo::Platform::Json;
namespace Relay = Expo::Platform::Relay;

constexpr std::size_t kMaxBodyBytes = 64 * 1024;
constexpr std::size_t kMaxFrameBytes = 16 * 1024;
constexpr std::size_t kMaxOutbox = 1024;
constexpr auto kRequestTimeout = std::chrono::seconds(30);
constexpr auto kHandshakeTimeout = std::chrono::seconds(5);

std::string_view View(beast::string_view text) {
    return std::string_view(text.data(), text.size());
}

std::string PathOf(beast::string_view target) {
    std::string_view t = View(target);
    return std::string(t.substr(0, t.find('?')));
}

class DeviceConnection;

struct Device {
    std::deque<std::string> queued;
    std::weak_ptr<DeviceConnection> connection;
};

struct Core {
    PushRelayOptions options;
    asio::io_context io;
    std::optional<tcp::acceptor> acceptor;
    std::thread thread;
    bool running = false;
    std::uint16_t port = 0;
    bool stopping = false;  // I/O thread only

    mutable std::mutex mutex;
    std::map<std::string, Device> devices;                     // by token hash
    std::vector<std::weak_ptr<DeviceConnection>> connections;  // I/O thread only

    void Accept();
    void Shutdown();
    std::string Register(const std::shared_ptr<DeviceConnection>& connection, const std::string& token,
                         std::deque<std::string>& queued);
    void Deliver(const std::string& hash, const std::string& frame);
    void Forget(const DeviceConnection* connection);
    std::string MessageFrame(const std::string& from, const std::optional<RelayNotificationText>& n) const;
};

class DeviceConnection : public std::enable_shared_from_this<DeviceConnection> {
public:
    DeviceConnection(Core& core, tcp::socket socket) : m_core(core), m_ws(std::move(socket)) {}

    void Accept(http::request<http::string_body> request) {
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = kHandshakeTimeout;
        timeouts.idle_timeout = websocket::stream_base::none();
        timeouts.keep_alive_pings = false;
        m_ws.set_option(timeouts);
        m_ws.read_message_max(kMaxFrameBytes);
        m_ws.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
            if (ec || self->m_core.stopping) {
                return;
            }
            self->m_open = true;
            self->m_ws.text(true);
            self->Read();
        });
    }

    void Send(std::string frame) {
        if (!m_open || m_closing) {
            return;
        }
        if (m_outbox.size() >= kMaxOutbox) {
            Log::Warning("push relay: dropping a device that stopped reading");
            Drop();
            return;
        }
        m_outbox.push_back(std::move(frame));
        if (m_outbox.size() == 1) {
            WriteNext();
        }
    }

    bool Open() const { return m_open && !m_closing; }

    void Close() {
        if (m_closing) {
            return;
        }
        m_closing = true;
        if (!m_open) {
            Drop();
            return;
        }
        m_ws.async_close(websocket::close_code::going_away,
                         [self = shared_from_this()](beast::error_code) {});
    }

private:
    void Read() {
        m_ws.async_read(m_buffer,
                        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
    }

    void OnRead(beast::error_code ec) {
        if (ec) {
            m_open = false;
            m_core.Forget(this);
            return;
        }
        std::string text = beast::buffers_to_string(m_buffer.data());
        m_buffer.consume(m_buffer.size());
        if (!m_registered && !m_closing) {
            Relay::RelayFrame frame;
            if (!m_ws.got_text() || !Json::FromJson(text, frame) || frame.type != "register") {
                Log::Info("push relay: a device sent no registration; closing");
                Close();
                return;
            }
            std::deque<std::string> queued;
            const std::string token = m_core.Register(shared_from_this(), frame.token, queued);
            m_registered = true;
            Relay::RelayFrame answer;
            answer.type = "token";
            answer.token = token;
            Send(Json::ToJson(answer));
            for (std::string& q : queued) {
                Send(std::move(q));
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
        m_core.Forget(this);
    }

    Core& m_core;
    websocket::stream<beast::tcp_stream> m_ws;
    beast::flat_buffer m_buffer;
    std::deque<std::string> m_outbox;
    std::atomic<bool> m_open{false};  // read by senders on other threads
    std::atomic<bool> m_closing{false};
    bool m_registered = false;
};

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
public:
    HttpConnection(Core& core, tcp::socket socket) : m_core(core), m_stream(std::move(socket)) {}

    void Start() {
        m_parser.emplace();
        m_parser->body_limit(kMaxBodyBytes);
        m_stream.expires_after(kRequestTimeout);
        http::async_read(
            m_stream, m_buffer, *m_parser,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
    }

private:
    void OnRead(beast::error_code ec) {
        if (ec || m_core.stopping) {
            m_stream.close();
            return;
        }
        http::request<http::string_body> request = m_parser->release();
        const std::string path = PathOf(request.target());
        if (websocket::is_upgrade(request)) {
            if (path != Relay::kConnectPath) {
                Respond(request, http::status::not_found, R"({"error":"Not found"})");
                return;
            }
            m_stream.expires_never();
            auto device = std::make_shared<DeviceConnection>(m_core, m_stream.release_socket());
            m_core.connections.push_back(device);
            std::erase_if(m_core.connections, [](const auto& w) { return w.expired(); });
            device->Accept(std::move(request));
            return;
        }
        if (path == Relay::kConnectPath) {
            Respond(request, http::status::upgrade_required, R"({"error":"WebSocket upgrade required"})");
            return;
        }
        if (path != Relay::kSendPath) {
            Respond(request, http::status::not_found, R"({"error":"Not found"})");
            return;
        }
        if (request.method() != http::verb::post) {
            Respond(request, http::status::method_not_allowed, R"({"error":"POST only"})");
            return;
        }
        const std::string expected = "key=" + m_core.options.serverKey;
        if (m_core.options.serverKey.empty() ||
            !ConstantTimeEquals(View(request[http::field::authorization]), expected)) {
            Log::Info("push relay: POST /send 401");
            Respond(request, http::status::unauthorized, R"({"error":"Unauthorized"})");
            return;
        }
        Json::Document body = Json::Document::Parse(request.body());
        const std::string to = body.GetString("to");
        if (!body.Ok() || !body.Root().IsObject() || to.empty()) {
            Respond(request, http::status::bad_request, R"({"error":"Bad request"})");
            return;
        }
        std::optional<RelayNotificationText> notification;
        if (const Json::Value* n = body.Root().Find("notification"); n != nullptr && n->IsObject()) {
            notification = RelayNotificationText{n->GetString("title"), n->GetString("body")};
        }
        const std::string frame = m_core.MessageFrame(body.GetString("from"), notification);
        const std::string hash = Sha256Hex(to);
        bool known = false;
        bool delivered = false;
        {
            std::lock_guard lock(m_core.mutex);
            auto it = m_core.devices.find(hash);
            if (it != m_core.devices.end()) {
                known = true;
                auto connection = it->second.connection.lock();
                delivered = connection && connection->Open();
            }
        }
        if (!known) {
            Log::Info("push relay: POST /send 404");
            Respond(request, http::status::not_found, R"({"error":"Unknown token"})");
            return;
        }
        m_core.Deliver(hash, frame);
        Log::Info("push relay: POST /send 200");
        Relay::RelaySendAnswer answer;
        answer.delivered = delivered;
        Respond(request, http::status::ok, Json::ToJson(answer));
    }

    void Respond(const http::request<http::string_body>& request, http::status status, std::string body) {
        auto response = std::make_shared<http::response<http::string_body>>(
            status, request.version() ? request.version() : 11);
        response->set(http::field::server, "expo-push");
        response->set(http::field::content_type, "application/json");
        response->keep_alive(false);
        response->body() = std::move(body);
        response->prepare_payload();
        http::async_write(m_stream, *response,
                          [self = shared_from_this(), response](beast::error_code, std::size_t) {
                              beast::error_code ignored;
                              self->m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
                              self->m_stream.close();
                          });
    }

    Core& m_core;
    beast::tcp_stream m_stream;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
};

void Core::Accept() {
    acceptor->async_accept([this](beast::error_code ec, tcp::socket socket) {
        if (ec || stopping) {
            return;
        }
        std::make_shared<HttpConnection>(*this, std::move(socket))->Start();
        Accept();
    });
}

std::string Core::Register(const std::shared_ptr<DeviceConnection>& connection, const std::string& token,
                           std::deque<std::string>& queued) {
    std::shared_ptr<DeviceConnection> replaced;
    std::string issued = token;
    {
        std::lock_guard lock(mutex);
        auto it = token.empty() ? devices.end() : devices.find(Sha256Hex(token));
        if (it == devices.end()) {
            issued = RandomToken(32);
            it = devices.emplace(Sha256Hex(issued), Device{}).first;
        }
        replaced = it->second.connection.lock();
        it->second.connection = connection;
        queued.swap(it->second.queued);
    }
    if (replaced && replaced != connection) {
        replaced->Close();  // the same device connected again; the old socket is stale
    }
    Log::Info("push relay: a device registered");
    return issued;
}

void Core::Deliver(const std::string& hash, const std::string& frame) {
    asio::post(io, [this, hash, frame] {
        std::shared_ptr<DeviceConnection> connection;
        {
            std::lock_guard lock(mutex);
            auto it = devices.find(hash);
            if (it == devices.end()) {
                return;
            }
            connection = it->second.connection.lock();
            if (!connection || !connection->Open()) {
                Device& device = it->second;
                device.queued.push_back(frame);
                while (device.queued.size() > options.maxQueuedPerDevice) {
                    device.queued.pop_front();
                }
                return;
            }
        }
        connection->Send(frame);
    });
}

void Core::Forget(const DeviceConnection* connection) {
    std::lock_guard lock(mutex);
    for (auto& [hash, device] : devices) {
        if (auto s = device.connection.lock(); s.get() == connection) {
            device.connection.reset();
        }
    }
}

std::string Core::MessageFrame(const std::string& from, const std::optional<RelayNotificationText>& n) const {
    Relay::RelayFrame frame;
    frame.type = "message";
    frame.message_id = RandomToken(12);
    frame.from = from;
    if (n) {
        frame.has_notification = true;
        frame.notification.title = n->title;
        frame.notification.body = n->body;
    }
    return Json::ToJson(frame);
}

void Core::Shutdown() {
    stopping = true;
    beast::error_code ignored;
    acceptor->close(ignored);
    for (const auto& weak : connections) {
        if (auto connection = weak.lock()) {
            connection->Close();
        }
    }
    connections.clear();
}

}  // namespace

struct PushRelay::Impl : Core {};

PushRelay::PushRelay(PushRelayOptions options) : m_impl(std::make_unique<Impl>()) {
    m_impl->options = std::move(options);
}

PushRelay::~PushRelay() {
    Stop();
}

std::uint16_t PushRelay::Start() {
    Impl& s = *m_impl;
    if (s.running) {
        return s.port;
    }
    beast::error_code ec;
    const asio::ip::address address = asio::ip::make_address(s.options.bindAddress, ec);
    if (ec) {
        Log::Error("push relay: bad bind address " + s.options.bindAddress);
        return 0;
    }
    // Started again after Stop, the relay comes back where devices expect it.
    const tcp::endpoint endpoint(address, s.port != 0 ? s.port : s.options.port);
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
        Log::Error("push relay: cannot listen on " + s.options.bindAddress + ":" +
                   std::to_string(s.options.port) + ": " + ec.message());
        s.acceptor.reset();
        return 0;
    }
    s.port = s.acceptor->local_endpoint().port();
    s.stopping = false;
    s.Accept();
    s.io.restart();
    s.thread = std::thread([&s] { s.io.run(); });
    s.running = true;
    Log::Info("push relay: serving on " + s.options.bindAddress + ":" + std::to_string(s.port));
    return s.port;
}

void PushRelay::Stop() {
    Impl& s = *m_impl;
    if (!s.running) {
        return;
    }
    asio::post(s.io, [&s] { s.Shutdown(); });
    s.thread.join();
    s.running = false;
    s.acceptor.reset();
}

std::uint16_t PushRelay::Port() const {
    return m_impl->port;
}

std::string PushRelay::SocketUrl() const {
    return "ws://" + m_impl->options.bindAddress + ":" + std::to_string(m_impl->port);
}

std::string PushRelay::HttpUrl() const {
    return "http://" + m_impl->options.bindAddress + ":" + std::to_string(m_impl->port);
}

bool PushRelay::Send(const std::string& token, const std::string& from,
                     std::optional<RelayNotificationText> notification, bool* delivered) {
    const std::string hash = Sha256Hex(token);
    bool connected = false;
    {
        std::lock_guard lock(m_impl->mutex);
        auto it = m_impl->devices.find(hash);
        if (token.empty() || it == m_impl->devices.end()) {
            return false;
        }
        auto connection = it->second.connection.lock();
        connected = connection && connection->Open();
    }
    m_impl->Deliver(hash, m_impl->MessageFrame(from, notification));
    if (delivered != nullptr) {
        *delivered = connected;
    }
    return true;
}

std::size_t PushRelay::ConnectedDevices() const {
    std::lock_guard lock(m_impl->mutex);
    std::size_t n = 0;
    for (const auto& [hash, device] : m_impl->devices) {
        if (auto s = device.connection.lock(); s && s->Open()) {
            ++n;
        }
    }
    return n;
}

}  // namespace Expo::Services::Push
