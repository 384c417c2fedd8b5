/*
 * Passes messages to devices that hold a WebSocket open, taking them from POST requests or from
 * PushRelay::Send. A device registers with its first frame and gets a token; messages sent to that
 * token while it is away wait in a bounded queue and follow the token answer when it registers
 * again. Core holds the shared state: the device map is guarded by a mutex because callers on
 * other threads read it, while the connection lists belong to the I/O thread. Deliver posts to
 * that thread, so sending and queueing happen there.
 */
#include "push/push_relay.h"

#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "common/beast_server.h"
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

using Net::View;

const Net::HttpLimits kHttpLimits{64 * 1024, std::chrono::seconds(30), "expo-push"};
const Net::WebSocketLimits kSocketLimits{std::chrono::seconds(5), 16 * 1024, 1024, nullptr,
                                         "push relay: dropping a device that stopped reading"};

// The request path without its query: "/send?x=1" gives "/send". With no question mark find
// returns npos, and substr keeps the whole target.
std::string PathOf(beast::string_view target) {
    std::string_view t = View(target);
    return std::string(t.substr(0, t.find('?')));
}

class DeviceConnection;

// What the relay remembers for one token. The entry outlives its connection, so a device that is
// away keeps its token and its queue. The weak pointer does not keep a closed session alive.
struct Device {
    std::deque<std::string> queued;
    std::weak_ptr<DeviceConnection> connection;
};

struct Core : Net::ServerLoop {
    PushRelayOptions options;

    mutable std::mutex mutex;
    std::map<std::string, Device> devices;                     // by token hash
    std::vector<std::weak_ptr<DeviceConnection>> connections;  // I/O thread only
    std::vector<std::weak_ptr<Net::HttpSession>> requests;     // I/O thread only; closed on stop

    void Accept();
    void Shutdown();
    std::string Register(const std::shared_ptr<DeviceConnection>& connection, const std::string& token,
                         std::deque<std::string>& queued);
    void Deliver(const std::string& hash, const std::string& frame);
    void Forget(const DeviceConnection* connection);
    std::string MessageFrame(const std::string& from, const std::optional<RelayNotificationText>& n) const;
};

// A device's socket. It must register before anything else; frames after that are accepted and
// ignored, since messages flow only from the relay to the device.
class DeviceConnection : public Net::WebSocketSession {
public:
    DeviceConnection(Core& core, Net::Stream socket)
        : WebSocketSession(core, std::move(socket), kSocketLimits), m_core(core) {}

private:
    // Returning false after Close refuses the frame. A session that is already closing skips
    // registration, so it cannot take over a device's entry.
    bool OnFrame(bool text, std::string frame) override {
        if (!m_registered && !Closing()) {
            Relay::RelayFrame registration;
            if (!text || !Json::FromJson(frame, registration) || registration.type != "register") {
                Log::Info("push relay: a device sent no registration; closing");
                Close(websocket::close_code::going_away);
                return false;
            }
            std::deque<std::string> queued;
            const std::string token = m_core.Register(
                std::static_pointer_cast<DeviceConnection>(shared_from_this()), registration.token, queued);
            m_registered = true;
            Relay::RelayFrame answer;
            answer.type = "token";
            answer.token = token;
            // The token goes out before the queued messages, so the device knows which token it
            // holds before the first of them arrives.
            Send(Json::ToJson(answer));
            for (std::string& q : queued) {
                Send(std::move(q));
            }
        }
        return true;
    }

    void OnGone() override { m_core.Forget(this); }

    Core& m_core;
    bool m_registered = false;
};

class HttpConnection : public Net::HttpSession {
public:
    HttpConnection(Core& core, tcp::socket socket)
        : HttpSession(core, std::move(socket), kHttpLimits), m_core(core) {}

private:
    // Answers one HTTP request, or turns it into a device connection. The checks run from the path
    // through the method and the key to the body, and the first that fails decides the status.
    void OnRequest(beast::error_code ec, Request request) override {
        if (ec || m_core.stopping) {
            Close();
            return;
        }
        const std::string path = PathOf(request.target());
        if (websocket::is_upgrade(request)) {
            if (path != Relay::kConnectPath) {
                Respond(request, http::status::not_found, R"({"error":"Not found"})");
                return;
            }
            // The stream moves from this HTTP session into the new one, so nothing may be answered
            // here afterwards. Entries whose session has ended are dropped from the list whenever
            // a device connects.
            auto device = std::make_shared<DeviceConnection>(m_core, ReleaseStream());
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
        // With no server key configured each POST is refused; otherwise a header of just "key="
        // would match.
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
        // A missing notification, or one that is not an object, is no error; the message then goes
        // out without one.
        if (const Json::Value* n = body.Root().Find("notification"); n != nullptr && n->IsObject()) {
            notification = RelayNotificationText{n->GetString("title"), n->GetString("body")};
        }
        const std::string frame = m_core.MessageFrame(body.GetString("from"), notification);
        const std::string hash = Sha256Hex(to);
        // `delivered` records whether the device was connected at this moment. Deliver looks again
        // when its posted work runs, so a message reported as delivered can still end up in the
        // queue if the socket closes in between.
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

    // The relay's answers are one per connection.
    void Respond(const Request& request, http::status status, std::string body) {
        HttpSession::Respond(request, status, std::move(body), false);
    }

    Core& m_core;
};

void Core::Accept() {
    // Each session is kept in `requests` as a weak pointer, so Shutdown can close the ones still
    // open without prolonging their lives.
    AcceptEach([this](tcp::socket socket) {
        auto connection = std::make_shared<HttpConnection>(*this, std::move(socket));
        requests.push_back(connection);
        std::erase_if(requests, [](const auto& w) { return w.expired(); });
        connection->Start();
    });
}

// Ties a connection to a device and returns the token it is to use. A known token keeps its entry,
// while an empty or unknown one gets a fresh token and a new entry. The map stores only the
// token's hash, so the token itself exists here just long enough to be sent back.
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
        // Hands over the waiting messages and leaves the device's queue empty, so each is passed
        // on once.
        queued.swap(it->second.queued);
    }
    // The old socket is closed after the lock is released, because Forget takes the same mutex,
    // which is not recursive.
    if (replaced && replaced != connection) {
        replaced->Close(
            websocket::close_code::going_away);  // the same device connected again; the old socket is stale
    }
    Log::Info("push relay: a device registered");
    return issued;
}

// Sends the frame or queues it, on the I/O thread. Both arguments are copied into the posted work
// because the caller's strings may be gone by the time it runs.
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
                // Drops the oldest messages first: with a limit of 2 and a, b waiting, adding c
                // leaves b, c. A limit of 0 keeps none.
                while (device.queued.size() > options.maxQueuedPerDevice) {
                    device.queued.pop_front();
                }
                return;
            }
        }
        // Sent outside the lock; the shared pointer keeps the session alive until the call
        // returns.
        connection->Send(frame);
    });
}

// Clears the device that still points to this connection. When a device has reconnected, its entry
// already holds the newer socket, so the late end of the old one matches nothing and leaves the
// new one in place.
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
    // A new random id for each call, so two messages with the same text can still be told apart.
    frame.message_id = RandomToken(12);
    frame.from = from;
    if (n) {
        frame.has_notification = true;
        frame.notification.title = n->title;
        frame.notification.body = n->body;
    }
    return Json::ToJson(frame);
}

// Accepting ends first, so no new session can appear after the lists have been closed.
void Core::Shutdown() {
    StopAccepting();
    Net::CloseAll(requests);
    Net::CloseAll(connections);
}

}  // namespace

struct PushRelay::Impl : Core {};

PushRelay::PushRelay(PushRelayOptions options) : m_impl(std::make_unique<Impl>()) {
    m_impl->options = std::move(options);
}

// The sessions and the posted work refer to Impl, so the loop has to end before it is destroyed.
PushRelay::~PushRelay() {
    Stop();
}

// Returns the bound port, or 0 when the certificate cannot be loaded or the port cannot be opened.
// On a running relay it changes nothing and returns the current port.
std::uint16_t PushRelay::Start() {
    Impl& s = *m_impl;
    if (s.running) {
        return s.port;
    }
    // Started again after Stop, the relay comes back where devices expect it.
    if (!s.options.tlsCertificateFile.empty() && !s.tls &&
        !s.UseTls("push relay", s.options.tlsCertificateFile, s.options.tlsKeyFile)) {
        return 0;
    }
    // With port 0 configured, the first start may get 50123, and a later one asks for 50123 again.
    // The device map also survives Stop, so tokens issued earlier stay valid.
    if (!s.Listen("push relay", s.options.bindAddress, s.port != 0 ? s.port : s.options.port)) {
        return 0;
    }
    s.Accept();
    s.Run("push relay", s.options.bindAddress);
    return s.port;
}

void PushRelay::Stop() {
    Impl& s = *m_impl;
    s.Join([&s] { s.Shutdown(); });
}

std::uint16_t PushRelay::Port() const {
    return m_impl->port;
}

std::string PushRelay::SocketUrl() const {
    return (m_impl->tls ? "wss://" : "ws://") + m_impl->options.bindAddress + ":" +
           std::to_string(m_impl->port);
}

std::string PushRelay::HttpUrl() const {
    return (m_impl->tls ? "https://" : "http://") + m_impl->options.bindAddress + ":" +
           std::to_string(m_impl->port);
}

// The in-process counterpart of the POST request, without a server key. Returns false for an empty
// or unknown token and then leaves `*delivered` untouched; `delivered` may be null. True means
// sent or queued, and `*delivered` tells whether the device was connected when asked.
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

}  // namespace Expo::Services::Push
