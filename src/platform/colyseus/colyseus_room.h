// One seat in one Colyseus room: the matchmaking request over HTTP
// (POST <base>/matchmake/<method>/<room type> with JSON options, answered by a
// seat reservation or {code, error}), then the room's WebSocket at the
// reservation's process and room id, the JOIN_ROOM handshake and its ack, and
// room messages until either side leaves.
//
// Nothing here raises anything by itself: the owner calls Poll() from its own
// Poll(), and every outcome runs the owner's handlers from there, in arrival order.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/colyseus/colyseus_protocol.h"
#include "platform/http.h"
#include "platform/json.h"
#include "platform/websocket.h"

namespace Expo::Platform {

// How an adapter reaches the service.
struct ColyseusOptions {
    std::string url;                      // The service's base URL (http(s):// or ws(s)://).
    std::shared_ptr<HttpTransport> http;  // Matchmaking requests; polled by the adapter too.
    WebSocketFactory sockets;             // Room sockets.
};

}  // namespace Expo::Platform

namespace Expo::Platform::Colyseus {

// The service's base address: http(s):// or ws(s):// host, port and optional path.
struct Endpoint {
    bool secure = false;
    std::string authority;  // host[:port]
    std::string path;       // "" or "/prefix", no trailing '/'

    std::string HttpBase() const;  // http(s)://authority/path
    std::string WsBase() const;    // ws(s)://authority/path
};
std::optional<Endpoint> ParseEndpoint(std::string_view url);  // Empty for anything else.

// How a seat reaches the service.
struct Transport {
    Endpoint endpoint;
    std::shared_ptr<HttpTransport> http;  // polled by the seat's owner through Seat::Poll
    WebSocketFactory sockets;
};

enum class SeatFailure {
    Unreachable,  // no HTTP answer, or the room socket never opened
    Refused,      // the service answered with an error (code, message)
};

class Seat {
public:
    struct Handlers {
        std::function<void()> joined;                                           // handshake done
        std::function<void(SeatFailure, int code, const std::string&)> failed;  // before joined
        std::function<void(const Frame&)> message;  // a room message, after joined
        std::function<void(int closeCode)> closed;  // the socket ended after joined
    };

    Seat(Transport transport, Handlers handlers);
    ~Seat();  // Drops everything quietly (no handler runs).
    Seat(const Seat&) = delete;
    Seat& operator=(const Seat&) = delete;

    // Asks the matchmaker for a seat ("join", "create", ...) in a room of that type.
    void Request(const std::string& method, const std::string& roomType, const Json::Value& options);
    bool Send(const std::string& frame);  // One binary frame while joined; false otherwise.
    void Leave();    // Consented leave; `closed` follows (bounded by the socket's close timeout).
    void Abandon();  // Cancels matchmaking or leaves the room; no handler runs afterwards.

    void Poll();        // Drives the HTTP transport and dispatches the socket.
    bool Busy() const;  // A request, handshake or leave is in flight, or frames wait.
    bool Joined() const { return m_state == State::Joined; }
    bool Finished() const;  // Nothing in flight any more: the seat can go without waiting on its socket.

private:
    enum class State { Idle, Matchmaking, Connecting, Joined, Leaving, Done };

    void OnReservation(HttpResponse response);
    void OnFrame(const std::string& data);
    void OnClose(int code);
    void Fail(SeatFailure failure, int code, const std::string& message);

    Transport m_transport;
    Handlers m_handlers;
    State m_state = State::Idle;
    HttpRequestId m_request = 0;
    std::optional<HttpResponse> m_reservation;  // answered, handled on the next Poll
    std::unique_ptr<WebSocket> m_socket;
    std::vector<Subscription> m_socketListeners;  // Detached when the seat goes or reconnects.
    std::string m_socketError;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// What an adapter polls each frame: its HTTP transport, its current seat, the
// seats it left that are still closing, and the outcomes waiting to be raised.
// Outcomes run only from Poll(), in the order they were queued.
class SeatPump {
public:
    explicit SeatPump(std::shared_ptr<HttpTransport> http) : m_http(std::move(http)) {}

    void Queue(std::function<void()> fn) { m_inbox.push_back(std::move(fn)); }
    void Retire(std::unique_ptr<Seat> seat);  // Kept (and polled) until its socket has closed.
    // Polls everything, then runs the outcomes queued before that; stops once `alive` expires.
    void Poll(Seat* current, const std::weak_ptr<bool>& alive);
    bool Busy(const Seat* current) const;  // Outcomes wait, or a seat has something in flight.

private:
    std::shared_ptr<HttpTransport> m_http;
    std::vector<std::unique_ptr<Seat>> m_closing;
    std::deque<std::function<void()>> m_inbox;
};

}  // namespace Expo::Platform::Colyseus
